// The program's small layer over the operating system: the 15-bit random
// generator that its formulas divide by 32767, the millisecond process clock,
// the high-resolution counter, key waits that never block a batch run, local
// time for file names and both path separators.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>

namespace kv {

// Random integers in 0..32767 with the rand/srand contract: the same seed
// gives the same sequence. One program-wide state, used from the GUI thread.
constexpr int RAND15_MAX = 32767;
int rand15();
void srand15(unsigned seed);

// A seed for the random generators that differs between processes started
// in the same second (independent chains run side by side): the time of
// day mixed with the process id and the high-resolution counter.
std::uint32_t clockSeed();

// Milliseconds since the process started (wall clock, not CPU time summed
// over threads). Tests may replace the source.
std::uint32_t processMillis();
void setProcessMillisSource(std::function<std::uint32_t()> source);  // empty: default

// High-resolution counter (monotonic nanoseconds) and its ticks per second.
std::int64_t hiresCounter();
std::int64_t hiresFrequency();
void setHiresCounterSource(std::function<std::int64_t()> source);  // empty: default

// Waits for Enter, but only when standard input is a terminal; batch runs
// and CI return at once. `pauseForKey` prints the usual prompt first.
void waitForKey();
void pauseForKey();

// Thread-safe local time.
std::tm localTime(std::time_t t);

// Writes a file through `write` into a temporary file beside it and renames
// that over `path` only when every byte reached the disk, so a failed write
// never leaves a truncated file where the previous one stood. The temporary
// name is unique to the call: two processes saving to one path never share
// one. A symbolic link at `path` keeps its place and the file it names is
// replaced; an existing file keeps its permission bits. The stream writes
// numbers in the classic locale ("0.5", never "0,5") whatever the global
// locale, and `path` may use '\\' separators. On failure `reason` (when
// given) says why, in words for a message after the file name.
bool replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                 std::string* reason = nullptr);

// Whether replaceFile could write `path` now: false with the reason when the
// path names a folder, a device or a pipe (which a rename would replace), or
// when its folder cannot take a new file. Long runs ask before they start,
// so that their result is not lost at the end.
bool canReplaceFile(const std::string& path, std::string* reason = nullptr);

// Writes a new file `path` like replaceFile, but never replaces anything:
// the file appears under its name only whole and only if no file (or link)
// of that name exists at that moment, also when other processes create it
// at the same time. False with `taken` set when the name exists, false
// with the reason otherwise; nothing is left behind either way.
bool createNewFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                   bool& taken, std::string* reason = nullptr);

// Whether two paths name one file (the same device and inode: a link or
// another spelling of the same path counts); false when either is missing.
bool sameFile(const std::string& a, const std::string& b);

// Test seam: when it returns true for the (native) path being written, the
// write fails after the temporary file was written, as on a full disk.
void setReplaceFileFaultForTesting(std::function<bool(const std::string& path)> fails);

// Index of the last '/' or '\\' in `path`, or npos.
std::size_t lastSeparator(const std::string& path);
// Folder part of `path` including its trailing separator, "" if none.
std::string folderOf(const std::string& path);
// A path written with '\\' separators, turned into one this system opens.
std::string toNativePath(const std::string& path);

}  // namespace kv
