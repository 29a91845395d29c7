// The driver on the Win32 backend: input reaches the windows behind the
// controls as messages, the way the system delivers a mouse or a keyboard.
#include "Driver.h"

#include "Host.h"
#include "vcl/Forms.h"

namespace {

HWND WindowOf(const TControl& Control) { return Control.Host().Window(); }

TControl* ControlOf(HWND Window) {
  TWidgetHost* Host = TWidgetHost::Of(Window);
  return Host ? Host->Control : nullptr;
}

HWND MainWindow() { return WindowOf(*Application.MainForm()); }

// Input reaches a window only while it and the windows holding it are enabled.
bool TakesInput(HWND Window) {
  for (HWND Holder = Window; Holder && Holder != GetDesktopWindow(); Holder = GetAncestor(Holder, GA_PARENT))
    if (!IsWindowEnabled(Holder)) return false;
  return true;
}

struct TKeyStroke {
  UINT Code;
  bool Extended;
  bool Shift;
};

TKeyStroke StrokeOf(TKey Key) {
  switch (Key) {
    case TKey::Escape: return {VK_ESCAPE, false, false};
    case TKey::Tab: return {VK_TAB, false, false};
    case TKey::BackTab: return {VK_TAB, false, true};
    case TKey::Enter: return {VK_RETURN, true, false};
    case TKey::Return: return {VK_RETURN, false, false};
    case TKey::Space: return {VK_SPACE, false, false};
  }
  return {0, false, false};
}

// Shift held down as far as the thread's keyboard state tells it.
void HoldShift(bool Down) {
  BYTE State[256];
  GetKeyboardState(State);
  State[VK_SHIFT] = Down ? 0x80 : 0;
  SetKeyboardState(State);
}

void PressKeyIn(HWND Window, TKey Key) {
  const TKeyStroke Stroke = StrokeOf(Key);
  const LPARAM Scan = LPARAM(MapVirtualKeyW(Stroke.Code, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM Down = 1 | Scan | (Stroke.Extended ? LPARAM(1) << 24 : 0);
  const LPARAM Up = Down | LPARAM(1) << 30 | LPARAM(1) << 31;
  if (Stroke.Shift) HoldShift(true);
  PostMessageW(Window, WM_KEYDOWN, Stroke.Code, Down);
  Pump();
  PostMessageW(Window, WM_KEYUP, Stroke.Code, Up);
  Pump();
  if (Stroke.Shift) HoldShift(false);
}

}  // namespace

void PrepareToolkit() {
  // Windows work alike with and without a screen; nothing to choose.
}

void Pump() {
  MSG Message;
  // Bounded, should a window ask to be painted over and over; a quit
  // request stays queued for the loop that waits for it.
  for (int i = 0; i < 10000 && PeekMessageW(&Message, nullptr, 0, 0, PM_NOREMOVE); ++i)
    if (Message.message == WM_QUIT || !vcl::win32::ProcessMessage(false)) return;
}

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    Pump();
    MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

void Settle(std::chrono::milliseconds Time) {
  WaitUntil([] { return false; }, Time);
}

void LeaveEventLoop() { PostQuitMessage(1); }

bool Click(TControl& Control, TMouseButton Button) {
  return ClickAt(Control, Control.Width() / 2, Control.Height() / 2, Button);
}

bool ClickAt(TControl& Control, int X, int Y, TMouseButton Button) {
  const HWND Window = WindowOf(Control);
  if (!TakesInput(Window)) return false;
  const bool Left = Button == TMouseButton::Left;
  const LPARAM At = MAKELPARAM(X, Y);
  PostMessageW(Window, Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, Left ? MK_LBUTTON : MK_RBUTTON, At);
  PostMessageW(Window, Left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, At);
  Pump();
  return true;
}

TControl* ControlAt(TForm& Form, int X, int Y) {
  const HWND Hit = ChildWindowFromPointEx(WindowOf(Form), POINT{X, Y}, CWP_SKIPINVISIBLE);
  return Hit && Hit != WindowOf(Form) ? ControlOf(Hit) : nullptr;
}

bool Activate(TForm& Form) {
  const HWND Window = WindowOf(Form);
  SetForegroundWindow(Window);
  SetActiveWindow(Window);
  return WaitUntil([Window] { return GetActiveWindow() == Window; });
}

void Focus(TControl& Control) { SetFocus(WindowOf(Control)); }

TControl* Focused() {
  const HWND Focus = GetFocus();
  return Focus && GetAncestor(Focus, GA_ROOT) == MainWindow() ? ControlOf(Focus) : nullptr;
}

void PressKey(TControl& Control, TKey Key) { PressKeyIn(WindowOf(Control), Key); }

void PressKey(TKey Key) {
  const HWND Focus = GetFocus();
  PressKeyIn(Focus && GetAncestor(Focus, GA_ROOT) == MainWindow() ? Focus : MainWindow(), Key);
}
