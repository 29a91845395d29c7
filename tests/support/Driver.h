#pragma once
// Drives the program as a person at the screen would, the same way on every
// backend: the event loop, the mouse, the keyboard, and what the window shows.
// Each backend has its implementation; none of its types shows through here.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

class TControl;
class TForm;

// ---- The event loop -------------------------------------------------------

// Lets the toolkit make its windows work without a screen, where it needs to
// be told; called before Application.Initialize.
void PrepareToolkit();
// Handles the events that are waiting now.
void Pump();
// Pumps the event loop until Condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = std::chrono::seconds(5));
// Pumps the event loop for a while, for checks that nothing happens.
void Settle(std::chrono::milliseconds Time = std::chrono::milliseconds(100));
// Ends a running Application.Run without the layer's own request, so that a
// lost request can be told from a granted one.
void LeaveEventLoop();

// ---- The mouse --------------------------------------------------------------

enum class TMouseButton { Left, Right };

// Presses and releases a mouse button over the middle of the control. A
// disabled control, or one in a disabled window, takes no click, as with a
// real mouse: then nothing is sent and the result is false.
bool Click(TControl& Control, TMouseButton Button = TMouseButton::Left);
// The same at a point of the control's client area.
bool ClickAt(TControl& Control, int X, int Y, TMouseButton Button = TMouseButton::Left);
// The control the mouse finds at a point of the form's client area; nullptr
// where the form itself shows.
TControl* ControlAt(TForm& Form, int X, int Y);

// ---- The keyboard -----------------------------------------------------------

enum class TKey { Escape, Tab, BackTab, Enter, Return, Space };

// Brings the form to the front with the keyboard, as clicking its title does.
bool Activate(TForm& Form);
void Focus(TControl& Control);
// The control of the main window that has the keyboard, the main window
// itself when none of them has it, nullptr when the keyboard is elsewhere.
TControl* Focused();
// Presses and releases a key while the control has the keyboard.
void PressKey(TControl& Control, TKey Key);
// Presses and releases a key in whatever part of the main window has the keyboard.
void PressKey(TKey Key);

// ---- What the window shows --------------------------------------------------

struct TShownBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TShownBounds&) const = default;
};

// The text a control shows: a label's or button's caption, an edit field's
// text, a form's title.
std::string ShownText(const TControl& Control);
// The place inside the parent's client area and the size, as the toolkit
// holds them; for a form, the frame's place and the client area's size.
TShownBounds ShownBounds(const TControl& Control);
// The size the label's text needs in the label's font.
TShownBounds TextExtent(const TLabel& Label);
// Whether an edit field has room for its whole text, none of it scrolled away.
bool ShownWhole(const TControl& Edit);
bool ShownVisible(const TControl& Control);
// Whether the control's window is a child window of Parent's.
bool ShownInside(const TControl& Control, const TControl& Parent);
// The height in pixels of the font the control writes in.
int ShownFontHeight(const TControl& Control);
// Where the label puts its text vertically.
TTextLayout ShownLayout(const TLabel& Label);
// The colour of the painted pixel at a point of the control's client area,
// as 0x00BBGGRR. Needs a real display under some toolkits.
TColor ShownColour(TControl& Control, int X, int Y);
// A system colour resolved to the colour it paints in.
TColor PaintedColour(TColor Color);

// Records the text a label shows each time the system paints it, while the
// log lives.
class TPaintLog {
public:
  explicit TPaintLog(TLabel& Label);
  ~TPaintLog();
  TPaintLog(const TPaintLog&) = delete;
  TPaintLog& operator=(const TPaintLog&) = delete;
  const std::vector<std::string>& Texts() const;

  struct TState;

private:
  std::unique_ptr<TState> F;
};

// ---- Real message boxes ------------------------------------------------------

struct TShownBox {
  std::string Title;
  std::string Text;
  int Buttons = 0;
  // The rest of the program takes no input while it is open.
  bool Modal = false;
};

// The message box that is open now, if any.
std::optional<TShownBox> OpenMessageBox();
// Closes the open message box with its OK button; false when none is open.
bool PressMessageBoxOk();
