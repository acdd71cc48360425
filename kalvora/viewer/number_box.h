// The number boxes of the main window. FLTK's value input stores (and
// reformats) its text at every key, which rewrites a half-typed number;
// these boxes store what was typed only when the edit ends: on Enter, when
// the box loses the keyboard, or when a button is about to use the value.
// While a box has the keyboard, 'q' and 'Q' (which it cannot take) quit,
// as they do in the 3D view.
#pragma once

#include <FL/Fl_Value_Input.H>

class NumberBox : public Fl_Value_Input {
 public:
  NumberBox(int x, int y, int w, int h, const char* label = nullptr);
  // Stores the typed text through the callback, as Enter does.
  void commit();
};

// The box whose text field has the keyboard, or null.
NumberBox* focusedNumberBox();

// Commits the box that has the keyboard, if any: a run must see what was
// typed there.
void commitFocusedNumberBox();
