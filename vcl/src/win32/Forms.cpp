#include "vcl/Forms.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Host.h"
// After <windows.h>, which Host.h brings.
#include <commctrl.h>

#include "Seams.h"
#include "vcl/StdCtrls.h"

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// What a form that sizes itself to its controls cannot do.
constexpr DWORD SizingStyle = WS_THICKFRAME | WS_MAXIMIZEBOX;

bool Looping = false;
// The control that had the keyboard when a form lost the activation.
std::map<HWND, HWND> FocusBeforeDeactivation;

void NextControl(HWND Form, WPARAM WParam, LPARAM LParam) {
  HWND Next = nullptr;
  if (LOWORD(LParam)) {
    Next = reinterpret_cast<HWND>(WParam);
  } else {
    HWND Focus = GetFocus();
    if (Focus && !IsChild(Form, Focus)) Focus = nullptr;
    Next = GetNextDlgTabItem(Form, Focus, WParam != 0);
  }
  if (!Next) return;
  SetFocus(Next);
  // An edit field entered by the keyboard has its text selected, as in dialogs.
  if (SendMessageW(Next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(Next, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  TWidgetHost* Host = TWidgetHost::Of(Window);
  if (!Host) return DefWindowProcW(Window, Message, WParam, LParam);
  switch (Message) {
    case WM_ERASEBKGND: {
      RECT Client;
      GetClientRect(Window, &Client);
      const HDC Canvas = reinterpret_cast<HDC>(WParam);
      SetDCBrushColor(Canvas, Host->Background);
      FillRect(Canvas, &Client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      return 1;
    }
    case WM_COMMAND:
      if (LParam != 0) {
        if (HIWORD(WParam) == BN_CLICKED)
          if (TWidgetHost* Child = TWidgetHost::Of(reinterpret_cast<HWND>(LParam)); Child && Child->Clicked)
            Child->Clicked();
      } else if (LOWORD(WParam) == IDCANCEL) {
        // Esc, as the dialog keyboard handling reports it.
        if (auto* Form = dynamic_cast<TForm*>(Host->Control)) Form->CancelPressed();
      }
      return 0;
    case WM_NEXTDLGCTL: NextControl(Window, WParam, LParam); return 0;
    case WM_ACTIVATE:
      if (LOWORD(WParam) == WA_INACTIVE) {
        if (HWND Focus = GetFocus(); Focus && IsChild(Window, Focus)) FocusBeforeDeactivation[Window] = Focus;
      } else if (const auto Found = FocusBeforeDeactivation.find(Window); Found != FocusBeforeDeactivation.end()) {
        const HWND Focus = Found->second;
        FocusBeforeDeactivation.erase(Found);
        if (IsWindow(Focus) && IsChild(Window, Focus) && IsWindowEnabled(Focus)) {
          SetFocus(Focus);
          return 0;
        }
      }
      break;
    case WM_CLOSE:
      // As with the Qt backend, closing the main form ends the event loop.
      ShowWindow(Window, SW_HIDE);
      if (Application.MainForm() && Application.MainForm()->Host().Window() == Window && Looping) PostQuitMessage(0);
      return 0;
    case WM_DESTROY: FocusBeforeDeactivation.erase(Window); break;
    default: break;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

std::unique_ptr<TWidgetHost> MakeFormHost() {
  static const ATOM Class = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = FormProc;
    Class.hInstance = vcl::win32::Instance();
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hIcon = vcl::win32::ProgramIcon(true);
    Class.hIconSm = vcl::win32::ProgramIcon(false);
    Class.lpszClassName = L"TarvenkaForm";
    return RegisterClassExW(&Class);
  }();
  const HWND Window =
      CreateWindowExW(WS_EX_CONTROLPARENT, MAKEINTATOM(Class), L"", FormStyle | SizingStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, 640, 480, nullptr, nullptr, vcl::win32::Instance(), nullptr);
  vcl::win32::AddForm(Window);
  auto Host = std::make_unique<TWidgetHost>(Window, true);
  RECT Frame;
  GetWindowRect(Window, &Frame);
  RECT Client;
  GetClientRect(Window, &Client);
  Host->Left = Frame.left;
  Host->Top = Frame.top;
  Host->Width = Client.right;
  Host->Height = Client.bottom;
  return Host;
}

// Gives the form's client area exactly this size; the frame grows around it.
void SetClientSize(TWidgetHost& Host, int Width, int Height) {
  Host.Width = Width;
  Host.Height = Height;
  const HWND Window = Host.Window();
  RECT Outer{0, 0, Width, Height};
  AdjustWindowRectEx(&Outer, DWORD(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
  SetWindowPos(Window, nullptr, 0, 0, Outer.right - Outer.left, Outer.bottom - Outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

// Never destroyed, as with the Qt backend: the forms are torn down when Run ends.
TApplication& Application = *new TApplication;

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, MakeFormHost()) {}

std::string TForm::Caption() const {
  const HWND Window = Host().Window();
  std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
  return Narrow(Text);
}

void TForm::SetCaption(const std::string& Value) { SetWindowTextW(Host().Window(), Widen(Value).c_str()); }

int TForm::ClientWidth() const { return Host().Width; }
int TForm::ClientHeight() const { return Host().Height; }

void TForm::SetAutoSize(bool Value) {
  FAutoSize = Value;
  const HWND Window = Host().Window();
  const LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE);
  // A form that fits its controls is not resized by the user: a fixed frame.
  SetWindowLongPtrW(Window, GWL_STYLE, Value ? Style & ~LONG_PTR(SizingStyle) : Style | LONG_PTR(SizingStyle));
  SetClientSize(Host(), Host().Width, Host().Height);
  ChildBoundsChanged();
}

void TForm::ChildBoundsChanged() {
  if (!FAutoSize) return;
  int Right = 0;
  int Bottom = 0;
  for (const TControl* Control : Controls()) {
    Right = std::max(Right, Control->Left() + Control->Width());
    Bottom = std::max(Bottom, Control->Top() + Control->Height());
  }
  if (Right != Host().Width || Bottom != Host().Height) SetClientSize(Host(), Right, Bottom);
}

void TForm::Show() {
  const HWND Window = Host().Window();
  if (!vcl::win32::Headless()) {
    ShowWindow(Window, SW_SHOW);
    SetForegroundWindow(Window);
    UpdateWindow(Window);
  }
  ApplyTabOrder();
}

void TForm::ApplyTabOrder() {
  std::vector<TWinControl*> Ordered;
  for (TControl* Control : Controls()) {
    auto* WinControl = dynamic_cast<TWinControl*>(Control);
    if (WinControl && WinControl->TabOrder() >= 0) Ordered.push_back(WinControl);
  }
  std::ranges::sort(Ordered, {}, &TWinControl::TabOrder);
  // The keyboard walks the controls in the windows' stacking order.
  HWND After = HWND_TOP;
  for (TWinControl* Control : Ordered) {
    SetWindowPos(Control->Host().Window(), After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    After = Control->Host().Window();
  }
  if (!Ordered.empty()) SetFocus(Ordered.front()->Host().Window());
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Finalize() {
  DestroyComponents();
  FMainForm = nullptr;
}

void TApplication::Initialize() {
  static bool Done = false;
  if (std::exchange(Done, true)) return;
  // The common controls of the manifest's version: buttons and edit fields.
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  vcl::win32::MessageWindow();
}

void TApplication::FormCreated(TForm* Form) {
  if (!FMainForm) {
    FMainForm = Form;
    // The program is called what its main window is called at first.
    ProgramTitle() = Widen(Form->Caption());
  }
  Form->DoCreate();
}

void TApplication::Run() {
  if (FTerminated || !FMainForm) return;
  FMainForm->Show();
  Looping = true;
  // The quit message comes only once no other message is queued: a busy
  // connection would keep it waiting, so the request is checked as well.
  while (!FTerminated && vcl::win32::ProcessMessage(true)) {
  }
  Looping = false;
  Finalize();
}

void TApplication::Terminate() {
  if (CurrentSeams().Terminate) {
    CurrentSeams().Terminate();
    return;
  }
  FTerminated = true;
  // Outside the loop there is nothing to end; a quit message left queued
  // would end the next message box instead.
  if (Looping) PostQuitMessage(0);
}
