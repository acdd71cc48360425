// Shared pieces of the fuzz targets: inputs become files in a private
// temporary folder (the readers take paths), and the program's chatter on
// standard output is silenced so that runs stay fast.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// A folder of this process, made at first use and removed at exit.
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kalvora-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::string path(made);
    static std::string toRemove = path;
    std::atexit([] { std::system(("rm -rf '" + toRemove + "'").c_str()); });
    return path;
  }();
  return folder;
}

// Writes the bytes to `name` inside the scratch folder; returns its path.
inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratchFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline std::string writeInput(const std::string& name, const std::string& text) {
  return writeInput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Standard output goes nowhere; sanitizer reports use standard error.
inline void silenceStdout() {
  std::fflush(stdout);
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, 1);
    ::close(devNull);
  }
}

// Splits the input at lines holding only "--" (multi-file inputs).
inline std::vector<std::string> splitSections(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out(1);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line == "--") {
      out.emplace_back();
    } else {
      out.back() += line;
      if (end < text.size()) out.back() += '\n';
    }
    start = end + 1;
  }
  return out;
}

// Reads doubles from raw bytes, 8 at a time, as the machine stores them.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : p(data), left(size) {}
  bool has(std::size_t n) const { return left >= n; }
  double nextDouble() {
    double v = 0.0;
    if (left >= sizeof v) {
      std::memcpy(&v, p, sizeof v);
      p += sizeof v;
      left -= sizeof v;
    } else {
      left = 0;
    }
    return v;
  }
  std::uint8_t nextByte() {
    if (!left) return 0;
    --left;
    return *p++;
  }

 private:
  const std::uint8_t* p;
  std::size_t left;
};

}  // namespace fuzz
