// What the Win32 backend's windows show, read back from the windows.
#include <cwchar>

#include "Driver.h"
#include "Host.h"
#include "vcl/Forms.h"

namespace {

HWND WindowOf(const TControl& Control) { return Control.Host().Window(); }

std::string TextOf(HWND Window) {
  std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
  return Narrow(Text);
}

bool OfClass(HWND Window, const wchar_t* Class) {
  wchar_t Name[32] = {};
  GetClassNameW(Window, Name, 32);
  return _wcsicmp(Name, Class) == 0;
}

// The font the control writes in: the one it was handed, or the one a label paints with.
HFONT FontOf(const TControl& Control) {
  const auto Given = reinterpret_cast<HFONT>(SendMessageW(WindowOf(Control), WM_GETFONT, 0, 0));
  return Given ? Given : Control.Host().Font;
}

// A memory context with the font selected, for measuring as the system draws.
class TMeasure {
public:
  explicit TMeasure(HFONT Font) : FContext(CreateCompatibleDC(nullptr)), FPrevious(SelectObject(FContext, Font)) {}
  ~TMeasure() {
    SelectObject(FContext, FPrevious);
    DeleteDC(FContext);
  }
  TMeasure(const TMeasure&) = delete;
  TMeasure& operator=(const TMeasure&) = delete;
  HDC Context() const { return FContext; }

private:
  HDC FContext;
  HGDIOBJ FPrevious;
};

HWND OpenBox() {
  HWND Found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Result) {
        if (!OfClass(Window, L"#32770") || !IsWindowVisible(Window)) return TRUE;
        *reinterpret_cast<HWND*>(Result) = Window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Found));
  return Found;
}

}  // namespace

std::string ShownText(const TControl& Control) {
  if (dynamic_cast<const TLabel*>(&Control)) return Narrow(Control.Host().Text);
  return TextOf(WindowOf(Control));
}

TShownBounds ShownBounds(const TControl& Control) {
  const HWND Window = WindowOf(Control);
  RECT Frame;
  GetWindowRect(Window, &Frame);
  if (Control.Host().TopLevel()) {
    RECT Client;
    GetClientRect(Window, &Client);
    return {Frame.left, Frame.top, Client.right, Client.bottom};
  }
  MapWindowPoints(nullptr, GetAncestor(Window, GA_PARENT), reinterpret_cast<POINT*>(&Frame), 2);
  return {Frame.left, Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top};
}

TShownBounds TextExtent(const TLabel& Label) {
  const TMeasure Measure(FontOf(Label));
  const std::wstring& Text = Label.Host().Text;
  if (Text.empty()) {
    TEXTMETRICW Metrics;
    GetTextMetricsW(Measure.Context(), &Metrics);
    return {0, 0, 0, Metrics.tmHeight};
  }
  RECT Needed{0, 0, 0, 0};
  DrawTextW(Measure.Context(), Text.c_str(), int(Text.size()), &Needed, DT_CALCRECT | DT_NOPREFIX);
  return {0, 0, Needed.right - Needed.left, Needed.bottom - Needed.top};
}

bool ShownVisible(const TControl& Control) { return IsWindowVisible(WindowOf(Control)) != FALSE; }

bool ShownInside(const TControl& Control, const TControl& Parent) {
  return GetAncestor(WindowOf(Control), GA_PARENT) == WindowOf(Parent);
}

bool ShownWhole(const TControl& Edit) {
  const HWND Window = WindowOf(Edit);
  RECT Room{};
  SendMessageW(Window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Room));
  std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
  const TMeasure Measure(FontOf(Edit));
  SIZE Needed{};
  GetTextExtentPoint32W(Measure.Context(), Text.c_str(), int(Text.size()), &Needed);
  return Needed.cx <= Room.right - Room.left;
}

int ShownFontHeight(const TControl& Control) {
  const TMeasure Measure(FontOf(Control));
  TEXTMETRICW Metrics;
  GetTextMetricsW(Measure.Context(), &Metrics);
  return Metrics.tmHeight - Metrics.tmInternalLeading;
}

TTextLayout ShownLayout(const TLabel& Label) {
  const UINT Flags = Label.Host().TextFlags;
  if (Flags & DT_BOTTOM) return tlBottom;
  if (Flags & DT_VCENTER) return tlCenter;
  return tlTop;
}

TColor ShownColour(TControl& Control, int X, int Y) {
  const HWND Window = WindowOf(Control);
  // Paints what waits to be painted, then reads the window as it stands;
  // the children are part of what the window shows.
  Pump();
  RedrawWindow(Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const HDC Context = GetDCEx(Window, nullptr, DCX_CACHE);
  const COLORREF Pixel = GetPixel(Context, X, Y);
  ReleaseDC(Window, Context);
  return TColor(Pixel);
}

TColor PaintedColour(TColor Color) { return TColor(ToColorRef(Color)); }

std::optional<TShownBox> OpenMessageBox() {
  const HWND Box = OpenBox();
  if (!Box) return std::nullopt;
  int Buttons = 0;
  EnumChildWindows(
      Box,
      [](HWND Window, LPARAM Count) {
        if (OfClass(Window, L"Button") && IsWindowVisible(Window)) ++*reinterpret_cast<int*>(Count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Buttons));
  const HWND Owner = GetWindow(Box, GW_OWNER);
  return TShownBox{TextOf(Box), TextOf(GetDlgItem(Box, 0xFFFF)), Buttons, Owner && !IsWindowEnabled(Owner)};
}

bool PressMessageBoxOk() {
  const HWND Box = OpenBox();
  if (!Box) return false;
  SendMessageW(GetDlgItem(Box, IDOK), BM_CLICK, 0, 0);
  return true;
}
