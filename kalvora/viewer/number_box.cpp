#include "viewer/number_box.h"

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

// The text field swallows every printable key before the box or the window
// could see it, so the quit keys are caught before the event is delivered.
int numberBoxDispatch(int event, Fl_Window* window) {
  if (event == FL_KEYBOARD && focusedNumberBox() && !Fl::event_state(FL_CTRL | FL_ALT | FL_META)) {
    int key = Fl::event_key();
    if (key == 'q' || key == 'Q') std::exit(0);
  }
  return Fl::handle_(event, window);
}

}  // namespace

NumberBox::NumberBox(int x, int y, int w, int h, const char* label) : Fl_Value_Input(x, y, w, h, label) {
  // The value input hands its `when` to the text field at each event.
  when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
  input.when(when());
  Fl::event_dispatch(numberBoxDispatch);
}

void NumberBox::commit() { input.do_callback(); }

NumberBox* focusedNumberBox() {
  Fl_Widget* focus = Fl::focus();
  // The text field's parent is the value input that owns it.
  Fl_Widget* owner = focus ? focus->parent() : nullptr;
  return owner ? dynamic_cast<NumberBox*>(owner) : nullptr;
}

void commitFocusedNumberBox() {
  if (NumberBox* box = focusedNumberBox()) box->commit();
}
