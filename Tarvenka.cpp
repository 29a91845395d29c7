/*
 * Settles port mapping from the command line, then creates the main form and runs it.
 */
#include <string_view>

#include "vcl/Forms.h"
#include "vcl/PortMapping.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
  // Any other argument is silently ignored.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--no-port-mapping") vcl::SetPortMapping(false);
  Application.Initialize();
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
