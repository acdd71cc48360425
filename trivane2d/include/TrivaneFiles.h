/// \file
/// File helpers of the library: recursive directory creation and the texts
/// of the web scene (page and viewer scripts) held in the library itself.
#pragma once

#include "trivane2d_export.h"

namespace ORVEL_TRIVANE2D {

/// Creates the directory and every missing parent. True when it exists as a
/// directory afterwards (an existing directory is accepted whatever the
/// length of its path); false for a NULL or empty path, a path that names a
/// file, a missing path longer than 260 characters, or a level that cannot
/// be made. Levels made before a failure stay.
CLASS_DECLSPEC bool createDirectory(const char* path);

/// Writes the library text called name ("index.html", "meshview.js",
/// "meshview.touch.js") into directory (NULL: the working directory). An
/// unknown name or a failed write is reported and gives false; a file of
/// that name that was there before is only replaced by a complete copy.
/// True when the file was written.
CLASS_DECLSPEC bool fileReplicate(const char* name, const char* directory);

} // namespace ORVEL_TRIVANE2D
