// The backend's hidden windows and its message loop.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "Host.h"
#include "Router.h"

namespace vcl::win32 {

namespace {

// Job messages of the hidden window; sockets get numbers above.
constexpr UINT PostedJob = WM_APP;
// A job from another thread, held by the message itself.
constexpr UINT JobFromThread = WM_APP + 1;
constexpr UINT FirstSocketMessage = WM_APP + 16;
constexpr UINT LastSocketMessage = 0xBFFF;

std::map<UINT, TSocketHandler> SocketHandlers;
UINT NextSocketMessage = FirstSocketMessage;
std::map<UINT_PTR, TTimerHandler> Timers;
UINT_PTR NextTimer = 1;
std::deque<std::function<void()>> Jobs;
std::set<HWND> Forms;
bool WithoutDisplay = false;

LRESULT CALLBACK MessageProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_TIMER) {
    const auto Found = Timers.find(UINT_PTR(WParam));
    // A copy: the handler may stop its own timer.
    if (Found != Timers.end()) {
      const TTimerHandler Handler = Found->second;
      Handler();
    }
    return 0;
  }
  if (Message == PostedJob) {
    if (Jobs.empty()) return 0;
    const std::function<void()> Job = std::move(Jobs.front());
    Jobs.pop_front();
    Job();
    return 0;
  }
  if (Message == JobFromThread) {
    const std::unique_ptr<std::function<void()>> Job(reinterpret_cast<std::function<void()>*>(LParam));
    (*Job)();
    return 0;
  }
  if (Message >= FirstSocketMessage && Message <= LastSocketMessage) {
    const auto Found = SocketHandlers.find(Message);
    if (Found != SocketHandlers.end()) {
      const TSocketHandler Handler = Found->second;
      Handler(WParam, LParam);
    }
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HWND Parking() {
  static HWND Window = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = Instance();
    Class.lpszClassName = L"TarvenkaParking";
    RegisterClassExW(&Class);
    return CreateWindowExW(WS_EX_TOOLWINDOW, Class.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           Instance(), nullptr);
  }();
  return Window;
}

HWND MessageWindow() {
  static HWND Window = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = MessageProc;
    Class.hInstance = Instance();
    Class.lpszClassName = L"TarvenkaMessages";
    RegisterClassExW(&Class);
    return CreateWindowExW(0, Class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
  }();
  return Window;
}

UINT AddSocketHandler(TSocketHandler Handler) {
  // Numbers go round, so that a notification still queued for a closed
  // socket does not reach the next one.
  UINT Message = NextSocketMessage;
  while (SocketHandlers.contains(Message)) Message = Message == LastSocketMessage ? FirstSocketMessage : Message + 1;
  NextSocketMessage = Message == LastSocketMessage ? FirstSocketMessage : Message + 1;
  SocketHandlers.emplace(Message, std::move(Handler));
  return Message;
}

void RemoveSocketHandler(UINT Message) { SocketHandlers.erase(Message); }

UINT_PTR AddTimer(unsigned Milliseconds, TTimerHandler Handler) {
  const UINT_PTR Id = NextTimer++;
  Timers.emplace(Id, std::move(Handler));
  SetTimer(MessageWindow(), Id, Milliseconds, nullptr);
  return Id;
}

void RemoveTimer(UINT_PTR Id) {
  if (Timers.erase(Id) == 0) return;
  KillTimer(MessageWindow(), Id);
}

void Post(std::function<void()> Job) {
  Jobs.push_back(std::move(Job));
  PostMessageW(MessageWindow(), PostedJob, 0, 0);
}

void Invalidate(HWND Window, bool Erase) {
  if (IsWindowVisible(Window)) InvalidateRect(Window, nullptr, Erase ? TRUE : FALSE);
}

void InvalidateLater(HWND Window) {
  if (!IsWindowVisible(Window)) return;
  static std::set<HWND> Dirty;
  const bool First = Dirty.empty();
  Dirty.insert(Window);
  if (!First) return;
  Post([] {
    for (const HWND Marked : std::exchange(Dirty, {}))
      if (IsWindow(Marked)) InvalidateRect(Marked, nullptr, FALSE);
  });
}

void LetTimersAndPaintsThrough() {
  MSG Message;
  for (int i = 0; i < 16 && PeekMessageW(&Message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); ++i)
    DispatchMessageW(&Message);
  for (int i = 0; i < 256 && PeekMessageW(&Message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
    DispatchMessageW(&Message);
}

bool ProcessMessage(bool Wait) {
  MSG Message;
  if (Wait) {
    if (GetMessageW(&Message, nullptr, 0, 0) <= 0) return false;
  } else {
    if (!PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) return true;
    if (Message.message == WM_QUIT) return false;
  }
  // Tab, Esc and the arrow keys as in a dialog box.
  if (HWND Root = Message.hwnd ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
      Root && Forms.contains(Root) && IsDialogMessageW(Root, &Message))
    return true;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
  return true;
}

bool Headless() { return WithoutDisplay; }

HICON ProgramIcon(bool Big) {
  const int Size = GetSystemMetrics(Big ? SM_CXICON : SM_CXSMICON);
  return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON, Size, Size, LR_DEFAULTCOLOR));
}

void AddForm(HWND Form) { Forms.insert(Form); }
void RemoveForm(HWND Form) { Forms.erase(Form); }

void SetHeadless() { WithoutDisplay = true; }

}  // namespace vcl::win32

namespace vcl {

std::function<void(std::function<void()>)> LoopPoster() {
  const HWND Window = win32::MessageWindow();
  return [Window](std::function<void()> Job) {
    auto* Held = new std::function<void()>(std::move(Job));
    if (!PostMessageW(Window, win32::JobFromThread, 0, reinterpret_cast<LPARAM>(Held))) delete Held;
  };
}

}  // namespace vcl

namespace vcl::win32 {

int NextControlId() {
  static int Next = 1000;
  return Next++;
}

}  // namespace vcl::win32
