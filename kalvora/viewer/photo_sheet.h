// The photograph sheet of a dataset: one JPEG file holding a photograph per
// annotation as 120 x 120 pixel tiles. Read with libjpeg under an error
// handler of this program's own, so that a damaged or hostile file is
// refused with a reason instead of ending the program.
#pragma once

#include <string>
#include <vector>

// Decoded pixels, rows top to bottom: 1 byte per pixel for a grey sheet,
// 3 (R, G, B) for a colour one.
struct PhotoSheet {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<unsigned char> pixels;
};

// The largest sheet read, in pixels as its header states them: about twice
// the demo sheet (12000 x 10560). A header beyond it is refused before any
// pixel memory is taken.
constexpr long long kMaxSheetPixels = 1LL << 28;
bool photoSheetSizeAccepted(long long width, long long height);

// Reads the sheet at `path` into `sheet`. On failure `sheet` is left empty
// and `error` says why: the file cannot be opened, is not a JPEG file, its
// size is out of range, or its data is damaged (libjpeg's own warnings about
// corrupt data count as damage).
bool readPhotoSheet(const std::string& path, PhotoSheet& sheet, std::string& error);
