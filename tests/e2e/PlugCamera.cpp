#include "FakeCamera.h"

#include <QCoreApplication>

// Links into the test build of the program only: the simulated camera is on the bus before the
// main window looks for it, showing a light grey page that a dark line stands out on.
static void plugCamera()
{
    FakeCamera::reset();
    FakeCamera::setColor(QColor(200, 200, 200));
    FakeCamera::plug();
}
Q_COREAPP_STARTUP_FUNCTION(plugCamera)
