#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <unistd.h>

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

bool replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const std::string temporary = path + ".part";
  bool written;
  {
    std::ofstream out(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) return false;
    write(out);
    out.close();
    written = !out.fail();
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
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
