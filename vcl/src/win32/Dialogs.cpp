#include "vcl/Dialogs.h"

#include "Host.h"
#include "Seams.h"
#include "vcl/Forms.h"

void ShowMessage(const std::string& Text) {
  if (CurrentSeams().ShowMessage) {
    CurrentSeams().ShowMessage(Text);
    return;
  }
  // Owned by the main form, which it disables while it is open; its own
  // message loop goes on delivering socket and timer events.
  const HWND Owner = Application.MainForm() ? Application.MainForm()->Host().Window() : nullptr;
  MessageBoxW(Owner, Widen(Text).c_str(), ProgramTitle().c_str(),
              MB_OK | MB_SETFOREGROUND | (Owner ? 0 : MB_TASKMODAL));
}
