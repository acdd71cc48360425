// Writes the photograph-sheet fuzz target's seeds into the folder given:
// small good sheets (grey and colour, baseline and progressive) and every
// kind of damage the suite keeps, the 171-byte cut header among them. The
// same bytes every run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "damaged_sheets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int n = 0;
  auto write = [&](const std::string& bytes) {
    const std::string path = folder + "/sheet" + std::to_string(n++) + ".jpg";
    if (!sheets::writeBytes(path, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  };
  write(sheets::encode(240, 120, 3));
  write(sheets::encode(240, 120, 1, true));
  for (const sheets::Damaged& d : sheets::damagedSheets()) write(d.bytes);
  return 0;
}
