#include "platform/platform.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <system_error>

namespace kv {

namespace {
// Classic 32-bit linear congruential generator whose output takes bits
// 16..30: the range and period callers of rand() were written for.
std::uint32_t gRandState = 1;

const std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();
std::function<std::uint32_t()> gMillisSource;
std::function<std::int64_t()> gCounterSource;
}  // namespace

int rand15() {
  gRandState = gRandState * 214013u + 2531011u;
  return static_cast<int>((gRandState >> 16) & 0x7fffu);
}

void srand15(unsigned seed) { gRandState = seed; }

std::uint32_t clockSeed() {
  // splitmix64 finaliser: every input bit reaches every output bit.
  std::uint64_t x = static_cast<std::uint64_t>(std::time(nullptr)) * 0x9e3779b97f4a7c15ull;
  x ^= static_cast<std::uint64_t>(getpid()) << 32;
  x ^= static_cast<std::uint64_t>(hiresCounter());
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  return static_cast<std::uint32_t>(x);
}

std::uint32_t processMillis() {
  if (gMillisSource) return gMillisSource();
  auto elapsed = std::chrono::steady_clock::now() - gStart;
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void setProcessMillisSource(std::function<std::uint32_t()> source) {
  gMillisSource = std::move(source);
}

std::int64_t hiresCounter() {
  if (gCounterSource) return gCounterSource();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t hiresFrequency() { return 1000000000LL; }

void setHiresCounterSource(std::function<std::int64_t()> source) {
  gCounterSource = std::move(source);
}

void waitForKey() {
  std::fflush(stdout);
  if (!isatty(STDIN_FILENO)) return;
  std::string line;
  std::getline(std::cin, line);
}

void pauseForKey() {
  if (!isatty(STDIN_FILENO)) return;
  std::printf("Press Enter to continue . . . ");
  waitForKey();
}

std::tm localTime(std::time_t t) {
  std::tm result{};
  localtime_r(&t, &result);
  return result;
}

namespace {

std::function<bool(const std::string&)> gReplaceFault;
std::atomic<unsigned> gTemporaryCounter{0};

std::string systemReason(int error) {
  return error != 0 ? std::generic_category().message(error) : "the data could not be written";
}

bool fail(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}

// The file a write to `path` lands in: symbolic links followed to the end
// (the last one may name a file that does not exist yet).
bool resolveLinks(const std::string& path, std::string& resolved, std::string* reason) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = current;
      return true;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(current.c_str(), &target[0], target.size());
    if (n <= 0) return fail(reason, systemReason(errno));
    target.resize(static_cast<std::size_t>(n));
    if (target[0] != '/') {
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return fail(reason, systemReason(ELOOP));
}

// A new empty file beside `target` under a name that no other call, in this
// process or another, uses; new files get the permission bits the umask
// allows. Returns its descriptor, or -1 with errno set.
int createTemporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".part-" + std::to_string(getpid()) + "-" + std::to_string(gTemporaryCounter++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A temporary file opened beside the file a write to `path` lands in.
struct Temporary {
  std::string target;  // `path` after links
  std::string name;
  struct stat old {};  // the target's status, when `existed`
  bool existed = false;
  int fd = -1;
};

// Refuses a target that is no regular file, or whose folder cannot take a
// new file.
bool openTemporary(const std::string& path, Temporary& t, std::string* reason) {
  if (!resolveLinks(toNativePath(path), t.target, reason)) return false;
  t.existed = stat(t.target.c_str(), &t.old) == 0;
  if (t.existed && S_ISDIR(t.old.st_mode)) return fail(reason, "it is a folder");
  // A device or pipe would be replaced by a plain file, not written into.
  if (t.existed && !S_ISREG(t.old.st_mode)) return fail(reason, "it is not a regular file");
  t.fd = createTemporary(t.target, t.name);
  if (t.fd < 0) return fail(reason, systemReason(errno));
  return true;
}

// Makes the rename itself durable; file systems that cannot sync a folder
// say so, which changes nothing for the file already in place.
void syncFolderOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

void setReplaceFileFaultForTesting(std::function<bool(const std::string& path)> fails) {
  gReplaceFault = std::move(fails);
}

bool canReplaceFile(const std::string& path, std::string* reason) {
  Temporary t;
  if (!openTemporary(path, t, reason)) return false;
  close(t.fd);
  unlink(t.name.c_str());
  return true;
}

namespace {

// Writes the data into the temporary file `t` and syncs it; with `keepMode`
// the file takes the owner and mode of the one it replaces. Closes the
// descriptor; returns 0 or the error.
int writeTemporary(Temporary& t, const std::function<void(std::ostream&)>& write, bool keepMode) {
  int error = 0;
  {
    std::ofstream out(t.name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (out) {
      out.imbue(std::locale::classic());
      errno = 0;
      write(out);
      out.close();
    }
    if (!out) error = errno ? errno : EIO;
  }
  if (error == 0 && gReplaceFault && gReplaceFault(t.target)) error = ENOSPC;
  if (error == 0 && keepMode && t.existed) {
    // The owner first: a change of owner clears the set-id bits that the
    // mode then restores. Only the superuser may give a file away; anyone
    // else keeps it as created.
    if (fchown(t.fd, t.old.st_uid, t.old.st_gid) != 0) { /* not ours to give */ }
    if (fchmod(t.fd, t.old.st_mode & 07777) != 0) error = errno;
  }
  if (error == 0 && fsync(t.fd) != 0) error = errno;
  if (close(t.fd) != 0 && error == 0) error = errno;
  t.fd = -1;
  return error;
}

// Gives the temporary file the name `target` unless that name exists:
// 0, EEXIST or the error. A hard link never replaces; file systems without
// links get the rename that refuses to replace.
int linkNew(const std::string& temporary, const std::string& target) {
  if (link(temporary.c_str(), target.c_str()) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  return errno;
}

}  // namespace

bool replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                 std::string* reason) {
  // The descriptor stays open to sync the data the stream writes by name.
  Temporary t;
  if (!openTemporary(path, t, reason)) return false;
  int error = writeTemporary(t, write, true);
  if (error == 0 && std::rename(t.name.c_str(), t.target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(t.name.c_str());
    return fail(reason, systemReason(error));
  }
  syncFolderOf(t.target);
  return true;
}

bool createNewFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                   bool& taken, std::string* reason) {
  taken = false;
  Temporary t;
  t.target = toNativePath(path);
  t.fd = createTemporary(t.target, t.name);
  if (t.fd < 0) return fail(reason, systemReason(errno));
  int error = writeTemporary(t, write, false);
  if (error == 0) error = linkNew(t.name, t.target);
  // After a link both names hold the file, after a rename only the new one.
  unlink(t.name.c_str());
  if (error == EEXIST) {
    taken = true;
    return fail(reason, "a file of that name exists");
  }
  if (error != 0) return fail(reason, systemReason(error));
  syncFolderOf(t.target);
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(toNativePath(a).c_str(), &sa) == 0 && stat(toNativePath(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::size_t lastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string folderOf(const std::string& path) {
  std::size_t pos = lastSeparator(path);
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string toNativePath(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace kv
