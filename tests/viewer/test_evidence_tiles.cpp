// Choice of the evidence photographs and the cut of a tile out of a sheet.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/evidence_tiles.h"

namespace {

// Tests for choosing the evidence tiles and for cutting one 120-pixel tile out of a sheet.
// chooseEvidenceTiles takes one annotation index and one error per view, plus an annotation count,
// and the table checks the tile list it returns, padded with kPlaceholderTile to 15 entries where
// fewer are chosen. Sheet fills every pixel with its own tile number and position, so
// copySheetTile's output shows which tile and which pixel it was read from. The copy tests cover
// row padding, one to four channels, and tiles that lie off the sheet.
std::vector<int> padded(std::vector<int> tiles) {
  while (tiles.size() < 15) tiles.push_back(kPlaceholderTile);
  return tiles;
}

TEST(EvidenceTiles, ChoiceTable) {
  struct Case {
    const char* name;
    std::vector<int> annotation;
    std::vector<double> error;
    int nAnnotations;
    std::vector<int> tiles;
  };
  std::vector<int> many, manyExpected;
  std::vector<double> manyErrors;
  for (int i = 0; i < 20; ++i) {
    many.push_back(i * 10);
    manyErrors.push_back(20 - i);
  }
  // Errors fall from 20 to 1 as the index rises, so the 15 smallest belong to views 19 down to 5,
  // best first.
  for (int i = 19; i >= 5; --i) manyExpected.push_back(i * 10);
  const std::vector<Case> cases = {
      {"neighbours within 3 count once", {10, 11, 12, 13}, {1, 2, 3, 4}, 100, padded({10})},
      {"best error first", {50, 10, 30}, {3, 1, 2}, 100, padded({10, 30, 50})},
      {"index 4 apart is distinct", {10, 14, 13}, {1, 2, 3}, 100, padded({10, 14})},
      {"person-swapped copies fold back", {45}, {1}, 40, padded({5})},
      {"ties keep view order", {70, 20, 40}, {1, 1, 1}, 100, padded({70, 20, 40})},
      {"more than 15: the best 15", many, manyErrors, 1000, manyExpected},
      {"views without a candidate support nothing", {0, 0, 30}, {1e10, 1e10, 5}, 100,
       padded({30})},
      {"empty evidence", {}, {}, 100, padded({})},
      {"no annotations loaded", {3}, {1}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseEvidenceTiles(c.annotation, c.error, c.nAnnotations), c.tiles) << c.name;
}

// A sheet of 100 x 2 tiles whose pixels encode (tile, x, y).
struct Sheet {
  // The sheet is 12000 by 240 pixels, and stride adds padding bytes after each row.
  int channels, width = 100 * 120, height = 2 * 120, stride;
  std::vector<unsigned char> data;
  explicit Sheet(int d, int padding = 0) : channels(d), stride(width * d + padding) {
    data.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &data[static_cast<std::size_t>(y) * stride + x * d];
        // t is row times 100 plus column; for example x=250, y=130 gives 1*100+2 = 102, and t%251
        // keeps tile numbers up to 250 unchanged.
        int t = (y / 120) * 100 + x / 120;
        unsigned char v[4] = {static_cast<unsigned char>(t % 251), static_cast<unsigned char>(x % 120),
                              static_cast<unsigned char>(y % 120), 77};
        // Only the first d values are stored: a grey sheet holds just the tile number, and a
        // two-channel sheet holds the tile number and then x%120.
        for (int k = 0; k < d; ++k) p[k] = v[k];
      }
  }
};

TEST(EvidenceTiles, CopyTakesTheTileFromItsPlace) {
  // A padding of 8 is only read correctly if the copy steps each row by stride rather than by
  // width times channels.
  for (int padding : {0, 8}) {
    Sheet sheet(3, padding);
    std::vector<unsigned char> out(120 * 120 * 3);
    for (int t : {0, 99, 100, 157}) {
      copySheetTile(sheet.data.data(), sheet.width, sheet.height, 3, sheet.stride, t, out.data());
      for (int y : {0, 119})
        for (int x : {0, 119}) {
          const unsigned char* p = &out[(y * 120 + x) * 3];
          EXPECT_EQ(p[0], t % 251);
          EXPECT_EQ(p[1], x);
          EXPECT_EQ(p[2], y);
        }
    }
  }
}

TEST(EvidenceTiles, CopyWidensGreyAndDropsAlpha) {
  std::vector<unsigned char> out(120 * 120 * 3);
  Sheet grey(1);
  copySheetTile(grey.data.data(), grey.width, grey.height, 1, grey.stride, 105, out.data());
  EXPECT_EQ(out[0], 105);
  EXPECT_EQ(out[1], 105);
  EXPECT_EQ(out[2], 105);
  Sheet greyAlpha(2);
  copySheetTile(greyAlpha.data.data(), greyAlpha.width, greyAlpha.height, 2, greyAlpha.stride, 3,
                out.data());
  // Blue equal to the tile number shows the grey value widened to all three colours, and not the
  // second byte (x%120 = 7).
  EXPECT_EQ(out[(5 * 120 + 7) * 3 + 2], 3);
  Sheet rgba(4);
  copySheetTile(rgba.data.data(), rgba.width, rgba.height, 4, rgba.stride, 101, out.data());
  // The fourth byte, 77, never reaches the output.
  EXPECT_EQ(out[(119 * 120 + 119) * 3 + 0], 101);
  EXPECT_EQ(out[(119 * 120 + 119) * 3 + 1], 119);
  EXPECT_EQ(out[(119 * 120 + 119) * 3 + 2], 119);
}

TEST(EvidenceTiles, TilesOffTheSheetAreGrey) {
  Sheet sheet(3);
  std::vector<unsigned char> out(120 * 120 * 3, 1);
  // Tile 200 lies beyond the sheet's two rows of 100.
  for (int t : {200, kPlaceholderTile, -1}) {
    copySheetTile(sheet.data.data(), sheet.width, sheet.height, 3, sheet.stride, t, out.data());
    for (unsigned char v : out) ASSERT_EQ(v, kOutsideSheetGrey) << t;
  }
  // A sheet narrower than 100 tiles: the right part of the row is missing.
  copySheetTile(sheet.data.data(), 50 * 120, sheet.height, 3, sheet.stride, 60, out.data());
  EXPECT_EQ(out[0], kOutsideSheetGrey);
}

}  // namespace
