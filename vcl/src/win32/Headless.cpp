#include "vcl/Headless.h"

namespace vcl::win32 {
void SetHeadless();
}

// The forms are made as usual; Show and Run leave them hidden.
void RunWithoutDisplay() { vcl::win32::SetHeadless(); }
