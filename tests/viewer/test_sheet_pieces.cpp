// Pieces of a photograph sheet decoded alone and at libjpeg's reduced
// scales, against an independent full decode of the same file: the pieces
// are the same pixels, scaled pieces match the full decode averaged down,
// and only the rows of the pieces are decoded.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/photo_sheet.h"

#include "damaged_sheets.h"
#include "sheet_rows.h"
#include "temp_paths.h"

namespace {

const std::string kSheet = std::string(KALVORA_DATA_DIR) + "/wrestling/wrestling.jpg";

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int at(long long x, long long y, int c) const { return rgb[(y * width + x) * 3 + c]; }
};

// The whole file decoded by libjpeg, as RGB.
Image fullDecode(const std::string& path) {
  Image image;
  sheets::SheetRows rows(path, true);
  if (!rows.opened()) return image;
  image.width = rows.cinfo.output_width;
  image.height = rows.cinfo.output_height;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (rows.more()) rows.read(&image.rgb[static_cast<std::size_t>(rows.y()) * image.width * 3]);
  return image;
}

// A colour sheet of 4 x 2 tiles, textured like a photograph: fine detail in
// brightness, colour changing slowly; chroma at full resolution (as in the
// demo sheet) or subsampled 2 x 2 (as cameras write it).
std::string texturedSheet(int chromaSampling) {
  sheets::JpegSettings settings;
  settings.quality = 95;
  settings.lumaSampling = chromaSampling;
  return sheets::encodePixels(sheets::texturedPixels(480, 240, 3), 480, 240, 3, settings);
}

TEST(SheetPieces, ScaleDenominators) {
  struct Case {
    int size, shown, denominator;
  };
  const std::vector<Case> cases = {
      {120, 120, 1}, {120, 121, 1}, {120, 61, 1}, {120, 60, 2}, {120, 31, 2}, {120, 30, 4},
      {120, 16, 4},  {120, 15, 8},  {120, 1, 8},  {120, 0, 8},  {240, 120, 2}, {960, 100, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sheetScaleDenominator(c.size, c.shown), c.denominator) << c.size << " shown at " << c.shown;
}

// At full scale a piece is exactly the full decode's pixels; at 1/2, 1/4
// and 1/8 it is the full decode averaged over 2 x 2, 4 x 4 and 8 x 8
// pixels, within a few levels (libjpeg scales in the frequency domain).
void expectScaledPiecesMatch(const std::string& path) {
  const Image full = fullDecode(path);
  ASSERT_EQ(full.width, 480);
  std::vector<SheetPiece> pieces;
  for (int t = 0; t < 8; ++t) pieces.push_back({(t % 4) * 120, (t / 4) * 120, 120});
  pieces.push_back({360, 120, 120});  // the same piece twice
  pieces.push_back({120, 64, 120});   // across both rows of tiles
  for (int d : {1, 2, 4, 8}) {
    SheetPieces read;
    std::string error;
    ASSERT_TRUE(readSheetPieces(path, pieces, d, false, read, error)) << error;
    EXPECT_EQ(read.width, 480);
    EXPECT_EQ(read.height, 240);
    ASSERT_EQ(read.pixels.size(), pieces.size());
    const int side = 120 / d;
    int worst = 0;
    double total = 0;
    long long count = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_EQ(read.pixels[i].size(), static_cast<std::size_t>(side * side * 3)) << d;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int v = 0; v < d; ++v)
              for (int u = 0; u < d; ++u) sum += full.at(pieces[i].x + x * d + u, pieces[i].y + y * d + v, c);
            const double diff = std::abs(read.pixels[i][(y * side + x) * 3 + c] - sum / (d * d));
            worst = std::max(worst, static_cast<int>(std::lround(diff)));
            total += diff;
            ++count;
          }
    }
    if (d == 1) {
      EXPECT_EQ(worst, 0);
    }
    EXPECT_LE(worst, 4) << "1/" << d;
    EXPECT_LE(total / count, 1.0) << "1/" << d;
    // Rows that pieces share are decoded once.
    EXPECT_EQ(read.rowsDecoded, 240 / d) << d;
  }
}

TEST(SheetPieces, ScaledPiecesMatchAFullDecodeAveragedDown) {
  for (int chromaSampling : {1, 2}) {
    SCOPED_TRACE(chromaSampling);
    const std::string path = processTempPath("textured_sheet.jpg");
    ASSERT_TRUE(sheets::writeBytes(path, texturedSheet(chromaSampling)));
    expectScaledPiecesMatch(path);
    std::remove(path.c_str());
  }
}

// Pieces off the sheet come back empty and cost nothing; a denominator
// libjpeg does not offer is refused.
TEST(SheetPieces, PiecesOffTheSheetAndBadScales) {
  const std::string path = processTempPath("small_sheet.jpg");
  ASSERT_TRUE(sheets::writeBytes(path, sheets::encode(240, 120, 3)));
  SheetPieces read;
  std::string error;
  ASSERT_TRUE(readSheetPieces(path, {{240, 0, 120}, {-120, 0, 120}, {0, 120, 120}, {130, 0, 120}, {0, 0, 0}}, 1,
                              false, read, error))
      << error;
  ASSERT_EQ(read.pixels.size(), 5u);
  for (const auto& piece : read.pixels) EXPECT_TRUE(piece.empty());
  EXPECT_EQ(read.rowsDecoded, 0);
  for (int d : {0, 3, 16, -2}) {
    EXPECT_FALSE(readSheetPieces(path, {{0, 0, 120}}, d, false, read, error)) << d;
    EXPECT_NE(error.find("scale"), std::string::npos) << error;
  }
  std::remove(path.c_str());
}

// On the demo sheet (12000 x 10560 pixels) a tile decodes its own 120 rows
// (at the scale asked), the same pixels as the full decode; checking the
// whole file decodes one row more, its last.
TEST(SheetPieces, OnlyTheRowsOfThePiecesAreDecoded) {
  const Image full = fullDecode(kSheet);
  ASSERT_EQ(full.width, 12000);
  ASSERT_EQ(full.height, 10560);
  struct Case {
    std::vector<int> tiles;
    int denominator;
    bool checkAll;
    int rows;
  };
  const std::vector<Case> cases = {
      {{8732}, 1, false, 120}, {{8732}, 1, true, 120},     {{0, 1, 99}, 1, false, 120}, {{0}, 1, true, 121},
      {{0, 8732}, 1, false, 240}, {{2399, 5}, 1, false, 240}, {{250}, 2, false, 60},    {{250}, 8, true, 16},
  };
  for (const Case& c : cases) {
    std::vector<SheetPiece> pieces;
    for (int t : c.tiles) pieces.push_back({(t % 100) * 120LL, (t / 100) * 120LL, 120});
    SheetPieces read;
    std::string error;
    ASSERT_TRUE(readSheetPieces(kSheet, pieces, c.denominator, c.checkAll, read, error)) << error;
    EXPECT_EQ(read.rowsDecoded, c.rows) << c.tiles[0] << " 1/" << c.denominator;
    if (c.denominator != 1) continue;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      bool same = read.pixels[i].size() == 120u * 120u * 3u;
      for (int y = 0; same && y < 120; ++y)
        for (int x = 0; x < 120; ++x)
          for (int ch = 0; ch < 3; ++ch)
            same = same && read.pixels[i][(y * 120 + x) * 3 + ch] == full.at(pieces[i].x + x, pieces[i].y + y, ch);
      EXPECT_TRUE(same) << "tile " << c.tiles[i];
    }
  }
}

}  // namespace
