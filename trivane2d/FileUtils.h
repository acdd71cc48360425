// Internal side of the file helpers: the recursive directory creator with
// its per-thread error code, and whole-file writes that never leave a
// truncated file in place of a complete one.
#pragma once

#include <cstddef>
#include <string>

#include "TrivaneFiles.h"

namespace ORVEL_TRIVANE2D {

// Codes of the directory creator, numbered as the platform codes they stand
// for, readable with lastDirectoryError() on the calling thread.
enum DirectoryError
{
	DIRERR_SUCCESS = 0,
	DIRERR_FILE_EXISTS = 80,
	DIRERR_CANNOT_MAKE = 82,
	DIRERR_FILENAME_TOO_LONG = 206,
	DIRERR_ALREADY_EXISTS = 183,
	DIRERR_DIRECTORY = 267,
	DIRERR_PATH_NOT_FOUND = 3,
	DIRERR_ACCESS_DENIED = 5
};

// Longest path the creator accepts.
const size_t DIR_MAX_PATH = 260;

// Platform attributes of new directories; NULL gives the default
// permissions (0777 less the umask).
struct DirectoryAttributes
{
	unsigned mode;
};

int lastDirectoryError();
bool createDirectoryRecursive(const char* path, const DirectoryAttributes* pAttributes);
// Removes one trailing '/' or '\', except from a drive root ("C:\"), an
// empty path and a two-backslash prefix with one more character.
void stripTrailingSeparator(std::string& path);

// Writes content to a temporary file of a name no other writer uses, syncs
// it and renames it over filename: an existing file is either kept or
// replaced whole, keeping its permissions. A symbolic link is followed and
// its target replaced, so the link stays. False (and no temporary file
// left behind) when any step fails.
bool writeFileAtomically(const std::string& filename, const std::string& content);

// The library text stored under name, or NULL.
const char* getReplicatedText(const std::string& name);

} // namespace ORVEL_TRIVANE2D
