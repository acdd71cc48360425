// The index of a photograph sheet written with restart markers at tile
// boundaries: which sheets have one, and pieces decoded from their own
// bytes through it are the pixels a read of the sheet gives.
#include <gtest/gtest.h>

#include <jpeglib.h>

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
};

// A textured sheet of 4 x 2 tiles of 120 pixels.
std::string sheetBytes(const Encoding& e) {
  const int width = 480, height = 240;
  std::vector<unsigned char> pixels(width * height * e.components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < e.components; ++c)
        pixels[(y * width + x) * e.components + c] = static_cast<unsigned char>(
            128 + 50 * std::sin(x / 6.0) * std::cos(y / 9.0) + 30 * std::sin((x + 2 * y) / 40.0 + c));
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = e.components;
  cinfo.in_color_space = e.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 92, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = c == 0 ? e.sampling : 1;
  cinfo.restart_interval = e.restartInterval;
  if (e.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(cinfo.next_scanline) * width * e.components];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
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
  const std::vector<Case> cases = {
      {"colour, one interval per tile row", sheetBytes({3, 1, 15, false}), true},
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
