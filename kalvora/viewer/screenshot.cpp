#include "viewer/screenshot.h"

// The screenshot writer is not part of this build yet; the button exists
// and does nothing.
void screenshotCallback(Fl_Widget*, void*) {}
