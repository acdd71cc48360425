// Version of the library and a simple named stopwatch.
#pragma once

#include <string>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

CLASS_DECLSPEC bool isRelease();
CLASS_DECLSPEC int getMajorVersionNumber();
CLASS_DECLSPEC int getMinorVersionNumber();
CLASS_DECLSPEC int getRevisionNumber();
// "Trivane 2D, RELEASE, v1.43.75"
CLASS_DECLSPEC std::string getTrivane2DVersion();

// First call with a name starts that timer and returns -1; the second stops
// it, prints the elapsed time and returns it in seconds. Leaves std::cout
// in fixed notation with precision 6.
CLASS_DECLSPEC double timer(const std::string& name);

} // namespace ORVEL_TRIVANE2D
