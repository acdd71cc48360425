// The evidence panel's tile cache on the demo sheet: tiles are decoded when
// first shown, at the size shown, and kept; the placeholder and every kept
// tile cost no further decoding; tiles off the sheet and an unreadable
// sheet give grey without decoding.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/evidence_tiles.h"
#include "viewer/sheet_tile_cache.h"

#include "sheet_rows.h"
#include "temp_paths.h"

namespace {

const std::string kSheet = std::string(KALVORA_DATA_DIR) + "/wrestling/wrestling.jpg";

// Tile t of the demo sheet, decoded by libjpeg line by line.
std::vector<unsigned char> decodedTile(int t) { return sheets::sheetTile(kSheet, t); }

std::vector<unsigned char> cachedTile(const SheetTileCache& cache, int t) {
  const int side = cachedTileSide(cache);
  std::vector<unsigned char> out(static_cast<std::size_t>(side) * side * 3, 1);
  copyCachedTile(cache, t, out.data());
  return out;
}

bool allGrey(const std::vector<unsigned char>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](unsigned char v) { return v == kOutsideSheetGrey; });
}

std::vector<int> keptTiles(const SheetTileCache& cache) {
  std::vector<int> kept;
  for (const auto& entry : cache.tiles) kept.push_back(entry.first);
  return kept;
}

// Fifteen boxes on the placeholder (the panel at start, and every frame
// with little evidence) decode it once, its 120 rows, and never again.
TEST(SheetTileCache, PlaceholdersCostNoDecode) {
  SheetTileCache cache;
  cache.path = kSheet;
  const std::vector<int> placeholders(kEvidenceBoxCount, kPlaceholderTile);
  ASSERT_TRUE(fetchSheetTiles(cache, placeholders)) << cache.error;
  EXPECT_EQ(cache.state, SheetTileCache::State::Read);
  EXPECT_EQ(cache.reads, 1);
  EXPECT_EQ(cache.tilesDecoded, 1);
  EXPECT_EQ(cache.rowsDecoded, 120);  // its row of tiles is the sheet's last
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fetchSheetTiles(cache, placeholders));
  EXPECT_EQ(cache.reads, 1);
  EXPECT_EQ(cache.tilesDecoded, 1);
  EXPECT_EQ(cachedTile(cache, kPlaceholderTile), decodedTile(kPlaceholderTile));
}

// A frame's tiles are decoded in one read; those kept cost nothing next
// time, a frame with one new tile decodes that one alone.
TEST(SheetTileCache, KeptTilesAreNotDecodedAgain) {
  SheetTileCache cache;
  cache.path = kSheet;
  std::vector<int> frame;
  for (int t = 0; t < 15; ++t) frame.push_back(t * 150);
  ASSERT_TRUE(fetchSheetTiles(cache, frame)) << cache.error;
  EXPECT_EQ(cache.reads, 1);
  EXPECT_EQ(cache.tilesDecoded, 15);
  EXPECT_TRUE(cache.index.usable);  // the first read indexes the sheet
  ASSERT_TRUE(fetchSheetTiles(cache, frame));
  EXPECT_EQ(cache.reads, 1);
  frame.back() = 2399;
  const long long rows = cache.rowsDecoded;
  ASSERT_TRUE(fetchSheetTiles(cache, frame));
  EXPECT_EQ(cache.reads, 2);
  EXPECT_EQ(cache.tilesDecoded, 16);
  EXPECT_EQ(cache.rowsDecoded, rows + 120);  // the new tile's own rows
  for (int t : {0, 1050, 2399}) EXPECT_EQ(cachedTile(cache, t), decodedTile(t)) << t;
}

// Beyond its capacity the cache drops the tile used longest ago, never the
// placeholder and never a tile of the frame being fetched.
TEST(SheetTileCache, LeastRecentlyUsedTilesGoFirst) {
  SheetTileCache cache;
  cache.path = kSheet;
  cache.capacity = 3;
  ASSERT_TRUE(fetchSheetTiles(cache, {kPlaceholderTile}));
  for (const std::vector<int>& frame : std::vector<std::vector<int>>{{1}, {2}, {3}, {1}, {4}})
    ASSERT_TRUE(fetchSheetTiles(cache, frame));
  EXPECT_EQ(keptTiles(cache), (std::vector<int>{1, 3, 4, kPlaceholderTile}));
  ASSERT_TRUE(fetchSheetTiles(cache, {5, 6, 7, 8}));  // more than fit: the frame is kept whole
  EXPECT_EQ(keptTiles(cache), (std::vector<int>{5, 6, 7, 8, kPlaceholderTile}));
  ASSERT_TRUE(fetchSheetTiles(cache, {9}));
  EXPECT_EQ(keptTiles(cache).size(), 4u);
  const int reads = cache.reads;
  ASSERT_TRUE(fetchSheetTiles(cache, {kPlaceholderTile, 9}));
  EXPECT_EQ(cache.reads, reads);
}

// Tiles off the sheet (negative, below its last row, beyond any row) are
// grey and decode nothing.
TEST(SheetTileCache, TilesOffTheSheetAreGreyWithoutDecoding) {
  SheetTileCache cache;
  cache.path = kSheet;
  ASSERT_TRUE(fetchSheetTiles(cache, {-1, -100, 8800, 2147483647})) << cache.error;
  EXPECT_EQ(cache.tilesDecoded, 0);
  for (int t : {-1, -100, 8800, 2147483647}) EXPECT_TRUE(allGrey(cachedTile(cache, t))) << t;
  EXPECT_TRUE(allGrey(cachedTile(cache, 5)));  // on the sheet, but never fetched
}

// A sheet that cannot be read is tried once; every tile is grey after.
TEST(SheetTileCache, UnreadableSheetIsTriedOnce) {
  SheetTileCache cache;
  cache.path = processTempPath("no_such_sheet.jpg");
  std::remove(cache.path.c_str());
  EXPECT_FALSE(fetchSheetTiles(cache, {kPlaceholderTile}));
  EXPECT_EQ(cache.state, SheetTileCache::State::Unreadable);
  EXPECT_NE(cache.error.find("No such file"), std::string::npos) << cache.error;
  EXPECT_FALSE(fetchSheetTiles(cache, {0}));
  EXPECT_EQ(cache.reads, 1);
  EXPECT_TRUE(allGrey(cachedTile(cache, kPlaceholderTile)));
}

// Boxes smaller than a tile get the tile decoded at the smallest scale
// that covers them: half size for a 60-pixel box, half the rows decoded.
TEST(SheetTileCache, TilesAreDecodedAtTheSizeShown) {
  SheetTileCache cache;
  cache.path = kSheet;
  cache.shownSize = 60;
  EXPECT_EQ(cachedTileSide(cache), 60);
  ASSERT_TRUE(fetchSheetTiles(cache, {0, 1})) << cache.error;
  EXPECT_EQ(cache.rowsDecoded, 60 + 1);  // the first read decodes the last row as it checks the file
  const std::vector<unsigned char> full = decodedTile(1), half = cachedTile(cache, 1);
  ASSERT_EQ(half.size(), 60u * 60u * 3u);
  int worst = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int v = 0; v < 2; ++v)
          for (int u = 0; u < 2; ++u) sum += full[((2 * y + v) * 120 + 2 * x + u) * 3 + c];
        worst = std::max(worst, std::abs(half[(y * 60 + x) * 3 + c] * 4 - sum));
      }
  EXPECT_LE(worst, 4 * 10);  // within 10 levels at the drawings' sharp lines
}

}  // namespace
