#include "vcl/Headless.h"

#include <QtGlobal>

void RunWithoutDisplay() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
