// The photograph sheet of a dataset: one JPEG file holding a photograph per
// annotation as square tiles. Only the pieces that are shown are decoded,
// at the scale they are shown: the demo sheet decoded whole would take
// 380 MB. Read with libjpeg under an error handler of this program's own,
// so that a damaged or hostile file is refused with a reason instead of
// ending the program.
#pragma once

#include <string>
#include <vector>

struct SheetIndex;

// The largest sheet read, in pixels as its header states them: about twice
// the demo sheet (12000 x 10560). A header beyond it is refused before any
// data is decoded.
constexpr long long kMaxSheetPixels = 1LL << 28;
bool photoSheetSizeAccepted(long long width, long long height);

// libjpeg decodes at 1/1, 1/2, 1/4 or 1/8 of the size. The denominator of
// the smallest of these scales at which `size` sheet pixels still cover
// `shown` screen pixels (so nothing is shown enlarged that was decoded
// smaller).
int sheetScaleDenominator(int size, int shown);

// A square piece of the sheet: top left corner and side in sheet pixels,
// all three divisible by the denominator it is read at.
struct SheetPiece {
  long long x = 0, y = 0;
  int size = 0;
};

struct SheetPieces {
  int width = 0, height = 0;  // the sheet's size, from its header
  // One entry per piece asked for: side size / denominator, rows top to
  // bottom, 3 bytes (R, G, B) per pixel, a grey sheet widened. Empty for a
  // piece that is not wholly on the sheet.
  std::vector<std::vector<unsigned char>> pixels;
  int rowsDecoded = 0;  // rows decoded at the scale read; all others were skipped
  int piecesAlone = 0;  // pieces decoded from their own bytes through the index
};

// Reads `pieces` of the sheet at `path` at 1/denominator of its size (1, 2,
// 4 or 8). Only the rows of the pieces are decoded; rows above and between
// them are skipped (their data is read, not turned into pixels), rows below
// them are not read at all unless `checkAll`, which reads on to the end of
// the file so that damage anywhere in it is found. On failure `out` is left empty and `error`
// says why: the file cannot be opened, is not a JPEG file, its size is out
// of range, or its data is damaged (libjpeg's own warnings about corrupt
// data count as damage). With an `index` of the sheet (sheet_index.h) and
// without `checkAll`, each piece it covers is decoded alone, reading none
// of the sheet's other rows.
bool readSheetPieces(const std::string& path, const std::vector<SheetPiece>& pieces, int denominator,
                     bool checkAll, SheetPieces& out, std::string& error, const SheetIndex* index = nullptr);
