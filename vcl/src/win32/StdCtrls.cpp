#include "vcl/StdCtrls.h"

#include <utility>

#include "Host.h"

namespace {

// A label paints its own background and text; it reports a press and release
// of the left button inside it as a click.
LRESULT CALLBACK LabelProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  TWidgetHost* Host = TWidgetHost::Of(Window);
  if (!Host) return DefWindowProcW(Window, Message, WParam, LParam);
  switch (Message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      const HDC Canvas = BeginPaint(Window, &Paint);
      RECT Client;
      GetClientRect(Window, &Client);
      SetDCBrushColor(Canvas, Host->Background);
      FillRect(Canvas, &Client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      if (!Host->Text.empty()) {
        SetBkMode(Canvas, TRANSPARENT);
        SetTextColor(Canvas, IsWindowEnabled(Window) ? Host->TextColour : GetSysColor(COLOR_GRAYTEXT));
        const HGDIOBJ Previous = SelectObject(Canvas, Host->Font);
        UINT Flags = DT_NOPREFIX | Host->TextFlags;
        if (Host->Text.find(L'\n') == std::wstring::npos) {
          Flags |= DT_SINGLELINE;
        } else {
          // Several lines: the vertical place is worked out here, since
          // Windows centres and bottom-aligns single lines only.
          RECT Needed = Client;
          DrawTextW(Canvas, Host->Text.c_str(), int(Host->Text.size()), &Needed, DT_CALCRECT | DT_NOPREFIX);
          const int Spare = (Client.bottom - Client.top) - (Needed.bottom - Needed.top);
          if (Flags & DT_VCENTER) Client.top += Spare / 2;
          if (Flags & DT_BOTTOM) Client.top += Spare;
          Flags &= ~UINT(DT_VCENTER | DT_BOTTOM);
        }
        DrawTextW(Canvas, Host->Text.c_str(), int(Host->Text.size()), &Client, Flags);
        SelectObject(Canvas, Previous);
      }
      EndPaint(Window, &Paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      Host->Pressed = true;
      SetCapture(Window);
      return 0;
    case WM_LBUTTONUP: {
      if (!std::exchange(Host->Pressed, false)) return 0;
      ReleaseCapture();
      RECT Client;
      GetClientRect(Window, &Client);
      const POINT At{short(LOWORD(LParam)), short(HIWORD(LParam))};
      if (PtInRect(&Client, At) && Host->Clicked) Host->Clicked();
      return 0;
    }
    case WM_CAPTURECHANGED: Host->Pressed = false; return 0;
    default: return DefWindowProcW(Window, Message, WParam, LParam);
  }
}

std::unique_ptr<TWidgetHost> MakeLabelHost(TComponent* Owner) {
  static const ATOM Class = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.style = CS_HREDRAW | CS_VREDRAW;
    Class.lpfnWndProc = LabelProc;
    Class.hInstance = vcl::win32::Instance();
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.lpszClassName = L"TarvenkaLabel";
    return RegisterClassExW(&Class);
  }();
  const HWND Window = CreateWindowExW(0, MAKEINTATOM(Class), L"", WS_CHILD, 0, 0, 0, 0, vcl::win32::WindowFor(Owner),
                                      nullptr, vcl::win32::Instance(), nullptr);
  return std::make_unique<TWidgetHost>(Window, false);
}

std::unique_ptr<TWidgetHost> MakeControlHost(TComponent* Owner, const wchar_t* Class, DWORD Style, DWORD ExStyle) {
  const HWND Window =
      CreateWindowExW(ExStyle, Class, L"", WS_CHILD | WS_TABSTOP | Style, 0, 0, 0, 0, vcl::win32::WindowFor(Owner),
                      reinterpret_cast<HMENU>(INT_PTR(vcl::win32::NextControlId())), vcl::win32::Instance(), nullptr);
  return std::make_unique<TWidgetHost>(Window, false);
}

std::string WindowText(HWND Window) {
  std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
  return Narrow(Text);
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, MakeLabelHost(AOwner)) {
  Host().Clicked = [this] { Click(); };
  SetColor(clBtnFace);
  ApplyTextPosition();
  FitToText();
}

void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Host().Text = Widen(Value);
  vcl::win32::InvalidateLater(Host().Window());
  FitToText();
}

void TLabel::ColorChanged() {
  const COLORREF Colour = ToColorRef(Color());
  if (Colour == Host().Background) return;
  Host().Background = Colour;
  vcl::win32::InvalidateLater(Host().Window());
}

void TLabel::ApplyTextPosition() {
  static constexpr UINT Horizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static constexpr UINT Vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  Host().TextFlags = Horizontal[FAlignment] | Vertical[FLayout];
  vcl::win32::Invalidate(Host().Window());
}

// Text is measured on a memory device context of the program's own: a
// window's context is a round trip to Wine's server each time it is taken.
static HDC MeasuringContext() {
  static const HDC Context = CreateCompatibleDC(nullptr);
  return Context;
}

void TLabel::FitToText() {
  if (!FAutoSize) return;
  const HDC Canvas = MeasuringContext();
  const HGDIOBJ Previous = SelectObject(Canvas, Host().Font);
  int Width = 0;
  int Height = 0;
  if (Host().Text.empty()) {
    TEXTMETRICW Metrics;
    GetTextMetricsW(Canvas, &Metrics);
    Height = Metrics.tmHeight;
  } else {
    RECT Needed{0, 0, 0, 0};
    DrawTextW(Canvas, Host().Text.c_str(), int(Host().Text.size()), &Needed, DT_CALCRECT | DT_NOPREFIX);
    Width = Needed.right - Needed.left;
    Height = Needed.bottom - Needed.top;
  }
  SelectObject(Canvas, Previous);
  if (Width != this->Width() || Height != this->Height()) SetBounds(Left(), Top(), Width, Height);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, MakeControlHost(AOwner, L"BUTTON", BS_PUSHBUTTON, 0)) {
  Host().Clicked = [this] { Click(); };
}

std::string TButton::Caption() const { return WindowText(Host().Window()); }

void TButton::SetCaption(const std::string& Value) { SetWindowTextW(Host().Window(), Widen(Value).c_str()); }

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakeControlHost(AOwner, L"EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE)) {}

std::string TEdit::Text() const { return WindowText(Host().Window()); }

void TEdit::SetText(const std::string& Value) { SetWindowTextW(Host().Window(), Widen(Value).c_str()); }
