// Recursive directory creation and atomic whole-file writes.
#include "FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "Diagnostics.h"

namespace ORVEL_TRIVANE2D {

namespace {

thread_local int tlsDirectoryError(DIRERR_SUCCESS);

inline bool isSeparator(char c)
{
	return c == '/' || c == '\\';
}

// 0 missing, 1 directory, 2 something else.
int pathKind(const std::string& path)
{
	struct stat st;
	if(::stat(path.c_str(), &st) != 0) return 0;
	return S_ISDIR(st.st_mode) ? 1 : 2;
}

// One level; true when it was made or already is a directory.
bool makeOneDirectory(const std::string& path, const DirectoryAttributes* pAttributes)
{
	const mode_t mode(pAttributes != NULL ? mode_t(pAttributes->mode) : mode_t(0777));
	if(::mkdir(path.c_str(), mode) == 0) return true;
	const int err(errno);
	if(err == EEXIST)
	{
		// Something made it meanwhile: fine if it is a directory.
		if(pathKind(path) == 1) return true;
		tlsDirectoryError = DIRERR_FILE_EXISTS;
		return false;
	}
	if(err == ENAMETOOLONG) tlsDirectoryError = DIRERR_FILENAME_TOO_LONG;
	else if(err == EACCES || err == EPERM || err == EROFS) tlsDirectoryError = DIRERR_ACCESS_DENIED;
	else if(err == ENOTDIR) tlsDirectoryError = DIRERR_DIRECTORY;
	else tlsDirectoryError = DIRERR_PATH_NOT_FOUND;
	return false;
}

} // namespace

int lastDirectoryError()
{
	return tlsDirectoryError;
}

void stripTrailingSeparator(std::string& path)
{
	const size_t n(path.size());
	if(n == 0) return;
	if(n == 3 && path[1] == ':' && isSeparator(path[2])) return;
	if(n == 3 && path[0] == '\\' && path[1] == '\\') return;
	if(isSeparator(path[n - 1])) path.erase(n - 1);
}

bool createDirectoryRecursive(const char* path, const DirectoryAttributes* pAttributes)
{
	if(path == NULL || path[0] == '\0')
	{
		tlsDirectoryError = DIRERR_DIRECTORY;
		return false;
	}
	std::string dir(path);
	// What exists is answered first, whatever the length of its name.
	switch(pathKind(dir))
	{
		case 1: tlsDirectoryError = DIRERR_ALREADY_EXISTS; return true;
		case 2: tlsDirectoryError = DIRERR_FILE_EXISTS; return false;
		default: break;
	}
	// New levels are made only within the platform's path limit; longer
	// paths are refused instead of being cut.
	if(dir.size() > DIR_MAX_PATH)
	{
		tlsDirectoryError = DIRERR_FILENAME_TOO_LONG;
		return false;
	}
	stripTrailingSeparator(dir);
	if(makeOneDirectory(dir, pAttributes))
	{
		tlsDirectoryError = DIRERR_SUCCESS;
		return true;
	}
	if(tlsDirectoryError == DIRERR_FILE_EXISTS) return false;

	std::string parent(dir);
	size_t cut(std::string::npos);
	for(size_t i = parent.size(); i > 0; --i)
	{
		if(isSeparator(parent[i - 1]))
		{
			cut = i - 1;
			break;
		}
	}
	if(cut == std::string::npos)
	{
		tlsDirectoryError = DIRERR_DIRECTORY;
		return false;
	}
	parent.erase(cut);
	if(parent.size() > 1 && parent[1] == ':')
	{
		tlsDirectoryError = DIRERR_CANNOT_MAKE;
		if(parent.size() < 4) return false;
	}
	// A parent that repeats the path (a separator run) cannot get nearer
	// to an existing level.
	if(parent.empty() || parent == dir)
	{
		tlsDirectoryError = DIRERR_PATH_NOT_FOUND;
		return false;
	}
	if(!createDirectoryRecursive(parent.c_str(), pAttributes)) return false;
	if(makeOneDirectory(dir, pAttributes))
	{
		tlsDirectoryError = DIRERR_SUCCESS;
		return true;
	}
	return false;
}

bool createDirectory(const char* path)
{
	return createDirectoryRecursive(path, NULL);
}

namespace {

// The file that a write to filename lands in: symbolic links are followed
// to their last target (which need not exist yet), so that saving through a
// link updates what it points to and the link stays. Empty for a loop.
std::string followLinks(const std::string& filename)
{
	std::string path(filename);
	for(int depth = 0; depth < 40; ++depth)
	{
		struct stat st;
		if(::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
		std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
		const ssize_t n(::readlink(path.c_str(), buf.data(), buf.size()));
		if(n <= 0 || size_t(n) >= buf.size()) return std::string();
		const std::string target(buf.data(), size_t(n));
		if(target[0] == '/') path = target;
		else
		{
			const size_t slash(path.rfind('/'));
			path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
		}
	}
	return std::string();
}

bool writeAll(int fd, const std::string& content)
{
	const char* p(content.data());
	size_t left(content.size());
	while(left > 0)
	{
		const ssize_t n(::write(fd, p, left));
		if(n < 0)
		{
			if(errno == EINTR) continue;
			return false;
		}
		p += n;
		left -= size_t(n);
	}
	return true;
}

// Makes the rename itself durable; a folder that cannot be opened for that
// leaves the file written all the same.
void syncDirectoryOf(const std::string& path)
{
	const size_t slash(path.rfind('/'));
	const std::string dir(slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash)));
	const int fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if(fd < 0) return;
	::fsync(fd);
	::close(fd);
}

} // namespace

bool writeFileAtomically(const std::string& filename, const std::string& content)
{
	if(filename.empty()) return false;
	const std::string target(followLinks(filename));
	if(target.empty()) return false;
	struct stat old;
	const bool bReplacing(::stat(target.c_str(), &old) == 0);
	if(bReplacing && !S_ISREG(old.st_mode)) return false;
	// A name of our own beside the target (same file system, so the rename
	// is atomic): process id and a per-process counter, and O_EXCL never
	// opens a file that someone else made, so no two writers share one.
	static std::atomic<unsigned> counter(0);
	std::string tmpName;
	int fd(-1);
	for(int attempt = 0; attempt < 100 && fd < 0; ++attempt)
	{
		tmpName = target + ".tmp" + std::to_string(long(::getpid())) + "_" + std::to_string(counter++);
		fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if(fd < 0 && errno != EEXIST) return false;
	}
	if(fd < 0) return false;
	bool bOk(writeAll(fd, content));
	// The replaced file keeps its permissions (and, where allowed, owner).
	if(bOk && bReplacing)
	{
		if(::fchown(fd, old.st_uid, old.st_gid) != 0)
		{
			// Not ours to give away: the new file keeps the writer's owner.
		}
		if(::fchmod(fd, old.st_mode & 07777) != 0) bOk = false;
	}
	// On disk before it takes the name: a crash never leaves an empty file.
	if(bOk && ::fsync(fd) != 0) bOk = false;
	if(::close(fd) != 0) bOk = false;
	if(bOk && ::rename(tmpName.c_str(), target.c_str()) != 0) bOk = false;
	if(!bOk)
	{
		::unlink(tmpName.c_str());
		return false;
	}
	syncDirectoryOf(target);
	return true;
}

bool fileReplicate(const char* name, const char* directory)
{
	const std::string sName(name != NULL ? name : "");
	const char* text(getReplicatedText(sName));
	if(text == NULL)
	{
		printError("fileReplicate", "unknown file" + sName);
		return false;
	}
	const std::string filename(std::string(directory != NULL ? directory : ".") + "/" + sName);
	if(!writeFileAtomically(filename, std::string(text)))
	{
		printError("fileReplicate", "can't write " + filename);
		return false;
	}
	return true;
}

} // namespace ORVEL_TRIVANE2D
