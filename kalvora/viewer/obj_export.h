// OBJ export of the posed bodies of the displayed list.
#pragma once

class Fl_Widget;

void exportObjCallback(Fl_Widget* w, void* = nullptr);
