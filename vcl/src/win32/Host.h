#pragma once
// Private to the layer: the Windows side of controls, text and event delivery.
// Only the backend's sources include it; <windows.h> never reaches the public
// headers.
// Winsock 2 comes before <windows.h>, which would bring the old Winsock.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <functional>
#include <string>
#include <string_view>

#include "Invoke.h"
#include "vcl/Graphics.h"

class TComponent;
class TControl;

// UTF-8 inside the program, UTF-16 at the Windows boundary.
std::wstring Widen(std::string_view Text);
// The title of message boxes: the main window's first caption.
std::wstring& ProgramTitle();
std::string Narrow(std::wstring_view Text);

// The window behind a control. The window's GWLP_USERDATA points back here.
class TWidgetHost {
public:
  TWidgetHost(HWND Window, bool TopLevel);
  ~TWidgetHost();
  TWidgetHost(const TWidgetHost&) = delete;
  TWidgetHost& operator=(const TWidgetHost&) = delete;

  HWND Window() const { return FWindow; }
  bool TopLevel() const { return FTopLevel; }
  static TWidgetHost* Of(HWND Window);

  // The control this window shows; set once the control is made.
  TControl* Control = nullptr;
  // A push button's click or a label's mouse click.
  std::function<void()> Clicked;
  // What the window paints behind its content (labels and forms).
  COLORREF Background = 0;
  HFONT Font = nullptr;
  COLORREF TextColour = 0;
  // A label's text position: DT_LEFT / DT_CENTER / DT_RIGHT and DT_TOP / DT_VCENTER / DT_BOTTOM.
  UINT TextFlags = 0;
  // A label's text, as it paints it.
  std::wstring Text;
  // The left mouse button went down inside a label and has not come up yet.
  bool Pressed = false;
  // The place and size of a child window inside its parent's client area;
  // a form's size is that of its client area.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

private:
  HWND FWindow;
  bool FTopLevel;
};

COLORREF ToColorRef(TColor Color);
// One font object per name, height and pitch, kept for the program's life.
HFONT FontFor(const TFont& Font);

namespace vcl::win32 {

HINSTANCE Instance();
// A hidden top-level window that holds controls off any form: those whose
// owner has no window, and those taken off their parent.
HWND Parking();
// The window a new control is made in, hidden: its owner's when the owner
// has one (where it is then put, without a move between windows), else Parking.
HWND WindowFor(TComponent* Owner);
// The hidden window that receives socket and timer notifications.
HWND MessageWindow();
// Messages of the socket window: each socket has a message number of its own.
using TSocketHandler = std::function<void(WPARAM Socket, LPARAM Event)>;
UINT AddSocketHandler(TSocketHandler Handler);
void RemoveSocketHandler(UINT Message);
// Timers of the socket window: TTimer and the client's connect time-out.
using TTimerHandler = std::function<void()>;
UINT_PTR AddTimer(unsigned Milliseconds, TTimerHandler Handler);
void RemoveTimer(UINT_PTR Id);
// Runs Job from the message loop, once the current message has been handled.
void Post(std::function<void()> Job);
// Marks a window for repainting once the current message has been handled.
// Each InvalidateRect is a round trip to Wine's server; a board that changes
// 120 captions, or a flood of boards, pays for one post instead.
void InvalidateLater(HWND Window);
// Marks a window for repainting now, unless it is hidden: showing it paints
// it whole anyway, so a form being built is painted once, when shown.
void Invalidate(HWND Window, bool Erase = false);
// Lets due timers and pending paints through: one read after another from a
// busy connection would otherwise keep both waiting, as posted messages come first.
void LetTimersAndPaintsThrough();
// Handles one message, with the keyboard handling of dialogs for the forms;
// false once WM_QUIT has arrived.
bool ProcessMessage(bool Wait);
// Forms never shown (RunWithoutDisplay).
bool Headless();
// A number for a new child control; never IDOK or IDCANCEL.
int NextControlId();
// The icon of the program's resources, or nullptr; Big: 32 pixels, else 16.
HICON ProgramIcon(bool Big);
// Windows of the layer's forms, for the keyboard handling of dialogs.
void AddForm(HWND Form);
void RemoveForm(HWND Form);

}  // namespace vcl::win32
