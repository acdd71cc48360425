// The program's body model: built before main from the "parts" folder of
// the working directory and torn down at exit. Kept out of the libraries so
// that test binaries neither read part files nor wait for keys at start-up.

#include "model/body_model.h"

namespace {

struct ProgramBodyModel {
    BodyModel model;
    // The body model withdraws its own registration when it is destroyed.
    ProgramBodyModel() : model("parts") { setCurrentBodyModel(&model); }
};

ProgramBodyModel programBodyModel;

}  // namespace
