#include "vcl/Headless.h"

#include <QByteArray>
#include <QtGlobal>

void RunWithoutDisplay() { qputenv("QT_QPA_PLATFORM", QByteArray("offscreen")); }
