// JUCE installs its X error handler only in applications; a plug-in's window opened by this test
// host can trip harmless errors (a property set with atom 0) that would otherwise end the process.
#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
