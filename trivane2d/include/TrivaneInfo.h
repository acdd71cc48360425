/// \file
/// Version of the library and a simple named stopwatch.
#pragma once

#include <string>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

/// True: the library is a release build.
CLASS_DECLSPEC bool isRelease();
/// The major version; the soname libtrivane2d.so.<major> follows it.
CLASS_DECLSPEC int getMajorVersionNumber();
CLASS_DECLSPEC int getMinorVersionNumber();
CLASS_DECLSPEC int getRevisionNumber();
/// The version as text, for example "Trivane 2D, RELEASE, v1.43.75".
CLASS_DECLSPEC std::string getTrivane2DVersion();

/// A named stopwatch. The first call with a name starts that timer, prints
/// "Timer [name] start" and returns -1; the second stops it, prints the
/// elapsed time and returns it in seconds (a third starts it again). Leaves
/// std::cout in fixed notation with precision 6. Safe from several threads.
CLASS_DECLSPEC double timer(const std::string& name);

} // namespace ORVEL_TRIVANE2D
