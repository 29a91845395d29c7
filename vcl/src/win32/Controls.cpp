#include "vcl/Controls.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "Host.h"

TWidgetHost::TWidgetHost(HWND Window, bool TopLevel) : FWindow(Window), FTopLevel(TopLevel) {
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, LONG_PTR(this));
}

TWidgetHost::~TWidgetHost() {
  // The window's last messages find no control any more.
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  if (FTopLevel) vcl::win32::RemoveForm(FWindow);
  DestroyWindow(FWindow);
}

TWidgetHost* TWidgetHost::Of(HWND Window) {
  return Window ? reinterpret_cast<TWidgetHost*>(GetWindowLongPtrW(Window, GWLP_USERDATA)) : nullptr;
}

HWND vcl::win32::WindowFor(TComponent* Owner) {
  if (const auto* Container = dynamic_cast<TWinControl*>(Owner)) return Container->Host().Window();
  return Parking();
}

COLORREF ToColorRef(TColor Color) {
  if ((Color & 0xFF000000) == 0x80000000) return GetSysColor(int(Color & 0xFF));
  return COLORREF(Color & 0x00FFFFFF);
}

namespace {

// The texts are Czech: fonts are asked for in the Central European character
// set, which carries all their letters in the classic bitmap fonts too.
constexpr BYTE TextCharSet = EASTEUROPE_CHARSET;

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) {
  *reinterpret_cast<bool*>(Found) = true;
  return 0;
}

bool FaceInstalled(const std::wstring& Face) {
  LOGFONTW Wanted{};
  Wanted.lfCharSet = TextCharSet;
  Face.copy(Wanted.lfFaceName, LF_FACESIZE - 1);
  bool Found = false;
  const HDC Screen = GetDC(nullptr);
  EnumFontFamiliesExW(Screen, &Wanted, FaceFound, reinterpret_cast<LPARAM>(&Found), 0);
  ReleaseDC(nullptr, Screen);
  return Found;
}

// The first installed face among a font name and its substitutes, as the Qt
// backend picks its family: close metric relatives of the classic dialog
// font come first. Empty when none is installed.
std::wstring InstalledFace(const std::string& Name) {
  std::vector<std::wstring> Candidates{Widen(Name)};
  if (Name == "MS Sans Serif")
    Candidates.insert(Candidates.end(), {L"Microsoft Sans Serif", L"Liberation Sans", L"Arial", L"DejaVu Sans"});
  for (const std::wstring& Candidate : Candidates)
    if (FaceInstalled(Candidate)) return Candidate;
  return {};
}

}  // namespace

HFONT FontFor(const TFont& Font) {
  static std::map<std::tuple<std::string, int, int>, HFONT> Made;
  const auto Key = std::make_tuple(Font.Name, Font.Height, int(Font.Pitch));
  if (const auto Found = Made.find(Key); Found != Made.end()) return Found->second;
  static std::map<std::string, std::wstring> Faces;
  if (!Faces.contains(Font.Name)) Faces.emplace(Font.Name, InstalledFace(Font.Name));
  const std::wstring& Installed = Faces[Font.Name];
  // As with the Qt backend, an installed face is used whatever its pitch;
  // the pitch only guides the system's choice when none is.
  static constexpr BYTE Pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
  const BYTE Pitch = Installed.empty() ? Pitches[Font.Pitch] : DEFAULT_PITCH;
  const std::wstring Face = Installed.empty() ? Widen(Font.Name) : Installed;
  // Height is that of the letters, without the line's leading: a negative
  // height asks for exactly that.
  const HFONT Handle =
      CreateFontW(-Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, TextCharSet, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, BYTE(Pitch | FF_SWISS), Face.c_str());
  return Made.emplace(Key, Handle).first->second;
}

TControl::TControl(TComponent* AOwner, std::unique_ptr<TWidgetHost> AHost)
    : TComponent(AOwner), FHost(std::move(AHost)) {
  FHost->Control = this;
  FHost->Background = ToColorRef(FColor);
  FHost->Font = FontFor(FFont);
  FHost->TextColour = ToColorRef(FFont.Color);
  SendMessageW(FHost->Window(), WM_SETFONT, WPARAM(FHost->Font), FALSE);
}

TControl::~TControl() {
  if (FParent) std::erase(FParent->FControls, this);
}

int TControl::Left() const {
  if (!FHost->TopLevel()) return FHost->Left;
  RECT Frame;
  GetWindowRect(FHost->Window(), &Frame);
  return Frame.left;
}

int TControl::Top() const {
  if (!FHost->TopLevel()) return FHost->Top;
  RECT Frame;
  GetWindowRect(FHost->Window(), &Frame);
  return Frame.top;
}

int TControl::Width() const { return FHost->Width; }
int TControl::Height() const { return FHost->Height; }
void TControl::SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
void TControl::SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
void TControl::SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControl::SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FHost->Left = ALeft;
  FHost->Top = ATop;
  FHost->Width = AWidth;
  FHost->Height = AHeight;
  const HWND Window = FHost->Window();
  if (FHost->TopLevel()) {
    // The place is the outer frame's, the size the client area's.
    RECT Outer{0, 0, AWidth, AHeight};
    AdjustWindowRectEx(&Outer, DWORD(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
    SetWindowPos(Window, nullptr, ALeft, ATop, Outer.right - Outer.left, Outer.bottom - Outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (FParent) {
    MoveWindow(Window, ALeft, ATop, AWidth, AHeight, TRUE);
  }
  // A control on no parent yet is hidden: it takes its place once, when put on one.
  if (FParent) FParent->ChildBoundsChanged();
}

void TControl::SetParent(TWinControl* Value) {
  if (FParent) std::erase(FParent->FControls, this);
  FParent = Value;
  const HWND Window = FHost->Window();
  if (!FParent) {
    ShowWindow(Window, SW_HIDE);
    ::SetParent(Window, vcl::win32::Parking());
    return;
  }
  FParent->FControls.push_back(this);
  // A control is made in its owner's window, which is nearly always its parent.
  if (const HWND Container = FParent->Host().Window(); GetParent(Window) != Container) ::SetParent(Window, Container);
  // On top of the controls put there before, as when it moves there.
  SetWindowPos(Window, HWND_TOP, FHost->Left, FHost->Top, FHost->Width, FHost->Height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FParent->ChildBoundsChanged();
}

bool TControl::Enabled() const { return IsWindowEnabled(FHost->Window()) != FALSE; }

void TControl::SetEnabled(bool Value) {
  const HWND Window = FHost->Window();
  // As on the Qt backend, a control disabled while it has the keyboard hands
  // it to its form rather than to the next control.
  if (!Value && GetFocus() == Window) SetFocus(GetAncestor(Window, GA_ROOT));
  EnableWindow(Window, Value ? TRUE : FALSE);
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  ColorChanged();
}

void TControl::ColorChanged() {
  FHost->Background = ToColorRef(FColor);
  vcl::win32::Invalidate(FHost->Window(), true);
}

void TControl::SetFont(const TFont& Value) {
  FFont = Value;
  FHost->Font = FontFor(Value);
  FHost->TextColour = ToColorRef(Value.Color);
  SendMessageW(FHost->Window(), WM_SETFONT, WPARAM(FHost->Font), TRUE);
  FontChanged();
}

void TControl::SetName(const std::string& Value) { TComponent::SetName(Value); }

void TControl::Repaint() {
  // What waits in InvalidateLater is painted now too.
  RedrawWindow(FHost->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // A caller may block the thread next (the reveal of an attack): a wait
  // that takes no message and returns at once lets a compositing system,
  // Wine's among them, put the painted pixels on the screen before that.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

void TControl::Click() {
  if (OnClick) vcl::Invoke([this] { OnClick(this); });
}

TWinControl::~TWinControl() {
  // Children go first, while this control can still answer them.
  DestroyComponents();
}

void TWinControl::SetTabOrder(int Value) { FTabOrder = Value; }
