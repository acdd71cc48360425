#include "viewer/obj_export.h"

// The OBJ writer is not part of this build yet; the button exists and does
// nothing.
void exportObjCallback(Fl_Widget*, void*) {}
