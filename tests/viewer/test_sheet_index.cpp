// The index of a photograph sheet written with restart markers at tile
// boundaries: which sheets have one, and pieces decoded from their own
// bytes through it are the pixels a read of the sheet gives.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/photo_sheet.h"
#include "viewer/sheet_index.h"

#include "damaged_sheets.h"
#include "temp_paths.h"

namespace {

const std::string kSheet = std::string(KALVORA_DATA_DIR) + "/wrestling/wrestling.jpg";

struct Encoding {
  int components = 3;
  int sampling = 1;  // luma blocks per colour block, each way
  int restartInterval = 15;
  bool progressive = false;
  int width = 480, height = 240;
  int commentLength = 0;  // a comment segment before the frame, as cameras write long ones
};

// A textured sheet, 4 x 2 tiles of 120 pixels unless told otherwise.
std::string sheetBytes(const Encoding& e) {
  sheets::JpegSettings settings;
  settings.quality = 92;
  settings.lumaSampling = e.sampling;
  settings.restartInterval = e.restartInterval;
  settings.progressive = e.progressive;
  settings.commentLength = e.commentLength;
  return sheets::encodePixels(sheets::texturedPixels(e.width, e.height, e.components), e.width, e.height, e.components,
                              settings);
}

// The file with `bytes` put in at the start of the restart interval after
// marker number `after` (0: the first).
std::string insertAfterRestart(std::string jpeg, int after, const std::string& bytes) {
  int seen = 0;
  for (std::size_t i = jpeg.find("\xFF\xDA"); i + 1 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (static_cast<unsigned char>(jpeg[i + 1]) & 0xF8) == 0xD0 &&
        seen++ == after)
      return jpeg.insert(i + 2, bytes);
  return jpeg;
}

// The file with the length of the first segment of kind `marker` set to
// `length` (the bytes after it left as they are).
std::string withSegmentLength(std::string jpeg, unsigned char marker, int length) {
  std::size_t i = jpeg.find(std::string("\xFF") + static_cast<char>(marker));
  if (i == std::string::npos) return jpeg;
  jpeg[i + 2] = static_cast<char>(length >> 8);
  jpeg[i + 3] = static_cast<char>(length & 0xFF);
  return jpeg;
}

std::vector<SheetPiece> allTiles() {
  std::vector<SheetPiece> pieces;
  for (int t = 7; t >= 0; --t) pieces.push_back({(t % 4) * 120, (t / 4) * 120, 120});
  return pieces;
}

// Sheets with restart markers at every tile's share of a block row are
// indexed (one interval per tile row, or several); any other is not.
TEST(SheetIndex, WhichSheetsHaveAnIndex) {
  struct Case {
    const char* name;
    std::string bytes;
    bool usable;
  };
  const std::string grey = sheetBytes({1, 1, 15, false});
  const std::string colour = sheetBytes({3, 1, 15, false});
  Encoding commented;
  commented.commentLength = 600;
  Encoding uneven;
  uneven.height = 233;  // a last block row of one pixel
  std::string noSoi = colour;
  noSoi[0] = 0;
  const std::vector<Case> cases = {
      {"colour, one interval per tile row", colour, true},
      {"long comment before the frame", sheetBytes(commented), true},
      {"height not whole block rows", sheetBytes(uneven), true},
      {"no start marker", noSoi, false},
      {"a segment too short for its length field", withSegmentLength(colour, 0xDB, 1), false},
      {"restart segment without its interval", withSegmentLength(colour, 0xDD, 2), false},
      {"a comment inside the scan", insertAfterRestart(colour, 3, "\xFF\xFE\x00\x04zz"), false},
      {"a restart marker out of turn", insertAfterRestart(colour, 3, "\xFF\xD7"), false},
      {"colour, three intervals per tile row", sheetBytes({3, 1, 5, false}), true},
      {"grey", grey, true},
      {"no restart markers", sheetBytes({3, 1, 0, false}), false},
      {"intervals across tiles", sheetBytes({3, 1, 7, false}), false},
      {"intervals of two tiles", sheetBytes({3, 1, 30, false}), false},
      {"subsampled colour", sheetBytes({3, 2, 15, false}), false},
      {"progressive", sheetBytes({3, 1, 15, true}), false},
      {"cut short", grey.substr(0, grey.size() / 2), false},
      {"end marker missing", grey.substr(0, grey.size() - 2), false},
      {"not a JPEG file", "P6 2 2 255\n............", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const std::string path = processTempPath("indexed_sheet.jpg");
    ASSERT_TRUE(sheets::writeBytes(path, c.bytes));
    SheetIndex index;
    EXPECT_EQ(indexPhotoSheet(path, 120, index), c.usable) << c.name;
    EXPECT_EQ(index.usable, c.usable) << c.name;
    std::remove(path.c_str());
  }
  SheetIndex index;
  EXPECT_FALSE(indexPhotoSheet(processTempPath("no_such_sheet.jpg"), 120, index));
}

// Which pieces the index covers: whole restart intervals inside the sheet.
TEST(SheetIndex, PiecesItCovers) {
  Encoding narrow;  // one tile: one restart interval per block row
  narrow.width = narrow.height = 120;
  const std::string path = processTempPath("indexed_sheet.jpg");
  for (const Encoding& e : {Encoding{}, narrow}) {
    ASSERT_TRUE(sheets::writeBytes(path, sheetBytes(e)));
    SheetIndex index;
    ASSERT_TRUE(indexPhotoSheet(path, 120, index));
    struct Case {
      long long x, y;
      int size;
      bool covered;
    };
    const std::vector<Case> cases = {
        {0, 0, 120, true},    {e.width - 120, e.height - 120, 120, true}, {0, 8, 112, false},
        {0, 8, 120, e.height > 120}, {0, e.height - 112, 120, false}, {e.width, 0, 120, false},
        {e.width - 120, 0, 240, false}, {60, 0, 120, false}, {-120, 0, 120, false}, {0, -8, 120, false},
        {0, 4, 120, false},  {0, 0, 0, false},
    };
    for (const Case& c : cases)
      EXPECT_EQ(pieceIndexed(index, c.x, c.y, c.size), c.covered) << e.width << ": " << c.x << "," << c.y << " " << c.size;
  }
  std::remove(path.c_str());
}

// Through the index every tile is decoded alone, at every scale, into the
// same pixels as a read of the sheet; pieces it cannot cover are read from
// the sheet as before.
TEST(SheetIndex, PiecesDecodedAloneAreThePiecesOfTheSheet) {
  for (const Encoding& e : {Encoding{3, 1, 15, false}, Encoding{3, 1, 5, false}, Encoding{1, 1, 15, false}}) {
    SCOPED_TRACE(std::to_string(e.components) + " components, interval " + std::to_string(e.restartInterval));
    const std::string path = processTempPath("indexed_sheet.jpg");
    ASSERT_TRUE(sheets::writeBytes(path, sheetBytes(e)));
    SheetIndex index;
    ASSERT_TRUE(indexPhotoSheet(path, 120, index));
    std::vector<SheetPiece> pieces = allTiles();
    pieces.push_back({24, 64, 120});   // not on restart intervals: read from the sheet
    pieces.push_back({480, 0, 120});   // off the sheet
    for (int d : {1, 2, 4, 8}) {
      SheetPieces alone, whole;
      std::string error;
      ASSERT_TRUE(readSheetPieces(path, pieces, d, false, alone, error, &index)) << error;
      ASSERT_TRUE(readSheetPieces(path, pieces, d, false, whole, error)) << error;
      EXPECT_EQ(alone.piecesAlone, 8) << d;
      EXPECT_EQ(whole.piecesAlone, 0) << d;
      EXPECT_EQ(alone.width, 480);
      EXPECT_EQ(alone.height, 240);
      ASSERT_EQ(alone.pixels.size(), pieces.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_TRUE(alone.pixels[i] == whole.pixels[i]) << i << " 1/" << d;
      EXPECT_TRUE(alone.pixels.back().empty());
      // Eight tiles of their own rows, and the rows of the piece between.
      EXPECT_EQ(alone.rowsDecoded, (8 + 1) * 120 / d) << d;
    }
    // Checking the whole file reads the sheet, index or not.
    SheetPieces checked;
    std::string error;
    ASSERT_TRUE(readSheetPieces(path, allTiles(), 1, true, checked, error, &index)) << error;
    EXPECT_EQ(checked.piecesAlone, 0);
    std::remove(path.c_str());
  }
}

// A sheet cut short after it was indexed is refused with a reason, not
// read past its end.
TEST(SheetIndex, SheetCutAfterIndexingIsRefused) {
  const std::string path = processTempPath("indexed_sheet.jpg");
  const std::string bytes = sheetBytes({3, 1, 15, false});
  ASSERT_TRUE(sheets::writeBytes(path, bytes));
  SheetIndex index;
  ASSERT_TRUE(indexPhotoSheet(path, 120, index));
  ASSERT_TRUE(sheets::writeBytes(path, bytes.substr(0, bytes.size() / 2)));
  SheetPieces read;
  std::string error;
  EXPECT_FALSE(readSheetPieces(path, {{360, 120, 120}}, 1, false, read, error, &index));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(read.pixels.empty());
  std::remove(path.c_str());
}

// The demo sheet is written to be indexed.
TEST(SheetIndex, TheDemoSheetHasAnIndex) {
  SheetIndex index;
  ASSERT_TRUE(indexPhotoSheet(kSheet, 120, index));
  EXPECT_EQ(index.restartInterval, 15);
  EXPECT_EQ(index.mcusPerRow, 1500);
  EXPECT_EQ(index.intervalStart.size(), 1320u * 100u + 1u);
  SheetPieces read;
  std::string error;
  ASSERT_TRUE(readSheetPieces(kSheet, {{32 * 120, 87 * 120, 120}, {0, 0, 120}}, 1, false, read, error, &index))
      << error;
  EXPECT_EQ(read.piecesAlone, 2);
  EXPECT_EQ(read.rowsDecoded, 240);
}

}  // namespace
