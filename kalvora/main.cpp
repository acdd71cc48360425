// Placeholder entry until the run control lands.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main(int argc, char** argv) {
  Fl_Double_Window window(1280, 720, ">> Kalvora | Executable Demo");
  window.end();
  window.show(argc, argv);
  return Fl::run();
}
