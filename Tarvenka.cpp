/*
 * Initializes the application, creates its one form, then hands control to Run.
 */
#include "vcl/Forms.h"
#include "window/Unit1.h"

int main() {
  Application.Initialize();
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
