// The generated photograph sheet of the demo dataset: its size and
// sampling, the placeholder and filler tiles, and annotation tiles that
// show that annotation's two persons where its joints are.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/pose_files.h"
#include "viewer/photo_sheet.h"

#include "damaged_sheets.h"
#include "sheet_rows.h"
#include "temp_paths.h"

namespace {

const std::string kSheet = std::string(KALVORA_DATA_DIR) + "/wrestling/wrestling.jpg";
const std::string kAnnotations = std::string(KALVORA_DATA_DIR) + "/wrestling/wrestling.pp2d";

struct DecodedTiles {
  int width = 0, height = 0, components = 0;
  bool fullChroma = true;
  std::map<int, std::vector<unsigned char>> tiles;  // 120 x 120 x 3
  const unsigned char* at(int t, int x, int y) const { return &tiles.at(t)[(y * 120 + x) * 3]; }
};

DecodedTiles decode(const std::vector<int>& wanted) {
  DecodedTiles d;
  sheets::SheetRows rows(kSheet, false);
  if (!rows.opened()) return d;
  for (int c = 0; c < rows.cinfo.num_components; ++c)
    if (rows.cinfo.comp_info[c].h_samp_factor != 1 || rows.cinfo.comp_info[c].v_samp_factor != 1) d.fullChroma = false;
  d.width = rows.cinfo.output_width;
  d.height = rows.cinfo.output_height;
  d.components = rows.cinfo.output_components;
  for (int t : wanted) d.tiles[t].assign(120 * 120 * 3, 0);
  std::vector<unsigned char> row(rows.rowBytes());
  while (rows.more()) {
    int y = rows.y();
    rows.read(row.data());
    for (auto& [t, pixels] : d.tiles) {
      int y0 = (t / 100) * 120, x0 = (t % 100) * 120;
      if (y >= y0 && y < y0 + 120 && d.components == 3)
        std::copy(row.begin() + x0 * 3, row.begin() + (x0 + 120) * 3, pixels.begin() + (y - y0) * 360);
    }
  }
  return d;
}

bool near(const unsigned char* c, int r, int g, int b, int tolerance) {
  return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

// The tile position of annotation joint j (person A 0..16, B 17..33), from
// the bounding box of its 34 points fitted into 100 pixels, y up.
std::pair<int, int> jointPixel(const Annotation2D& a, const Annotation2D& b, int j) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Annotation2D* person : {&a, &b})
    for (const Point2D& p : *person) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  double scale = 100.0 / std::max(maxX - minX, maxY - minY);
  const Point2D& p = j < 17 ? a[j] : b[j - 17];
  return {static_cast<int>(std::lround(60 + (p.x - 0.5 * (minX + maxX)) * scale)),
          static_cast<int>(std::lround(60 - (p.y - 0.5 * (minY + maxY)) * scale))};
}

TEST(PhotoSheet, TilesOfTheDemoDataset) {
  std::vector<Annotation2D> annotationsA, annotationsB;
  ASSERT_TRUE(loadPP2D(kAnnotations, annotationsA, annotationsB));
  const int n = static_cast<int>(annotationsA.size());
  ASSERT_GE(n, 100);
  ASSERT_LE(n, 8732);
  DecodedTiles d = decode({0, n - 1, n, 5000, 8732});
  ASSERT_EQ(d.width, 12000);
  ASSERT_EQ(d.height, 10560);
  ASSERT_EQ(d.components, 3);
  EXPECT_TRUE(d.fullChroma);

  EXPECT_TRUE(near(d.at(8732, 20, 60), 128, 128, 128, 3));  // placeholder grey
  EXPECT_TRUE(near(d.at(8732, 60, 60), 60, 60, 60, 12));    // its cross
  for (int t : {n, 5000})
    for (auto xy : {std::pair<int, int>{0, 0}, {60, 60}, {119, 119}})
      EXPECT_TRUE(near(d.at(t, xy.first, xy.second), 90, 90, 90, 3)) << t;

  for (int t : {0, n - 1}) {
    // Light background in a corner away from the tile number, grey border.
    EXPECT_TRUE(near(d.at(t, 116, 116), 245, 245, 240, 6)) << t;
    EXPECT_TRUE(near(d.at(t, 60, 0), 160, 160, 160, 12)) << t;
    // Joints where the annotation puts them: B (drawn last) shows every
    // joint in blue; A's may be covered by B, so most of them show orange.
    // The head is a ring and the tile number covers the top left.
    int foundA = 0, countedA = 0;
    for (int j = 0; j < 34; ++j) {
      if (j == 8 || j == 25) continue;
      auto [x, y] = jointPixel(annotationsA[t], annotationsB[t], j);
      if (x < 45 && y < 16) continue;
      bool a = j < 17;
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int px = std::clamp(x + dx, 0, 119), py = std::clamp(y + dy, 0, 119);
          const unsigned char* c = d.at(t, px, py);
          if (a ? near(c, 255, 128, 64, 40) : near(c, 64, 128, 255, 40)) found = true;
        }
      if (a) {
        ++countedA;
        foundA += found;
      } else {
        EXPECT_TRUE(found) << "tile " << t << " joint " << j;
      }
    }
    EXPECT_GE(foundA * 10, countedA * 7) << "tile " << t;
  }
}

// The reader against sheets written by libjpeg itself: the two tiles of a
// grey and of a colour sheet come back with the sheet's size and pixels,
// grey widened to RGB.
TEST(PhotoSheetReader, ReadsGreyAndColourSheets) {
  for (int components : {1, 3}) {
    const std::string path = processTempPath("sheet_" + std::to_string(components) + ".jpg");
    ASSERT_TRUE(sheets::writeBytes(path, sheets::encode(240, 120, components)));
    SheetPieces sheet;
    std::string error;
    ASSERT_TRUE(readSheetPieces(path, {{0, 0, 120}, {120, 0, 120}}, 1, true, sheet, error)) << error;
    EXPECT_EQ(sheet.width, 240);
    EXPECT_EQ(sheet.height, 120);
    ASSERT_EQ(sheet.pixels.size(), 2u);
    int worst = 0;
    for (int piece = 0; piece < 2; ++piece) {
      ASSERT_EQ(sheet.pixels[piece].size(), 120u * 120u * 3u);
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
          for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(sheet.pixels[piece][(y * 120 + x) * 3 + c] -
                                             sheets::pattern(piece * 120 + x, y, components == 1 ? 0 : c)));
    }
    EXPECT_LE(worst, 3) << components;
    std::remove(path.c_str());
  }
}

// Every read, good or refused, closes the file it opened.
TEST(PhotoSheetReader, LeavesNoFileOpen) {
  auto openFiles = [] {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.exists() ? 1 : 0;
    return n;
  };
  const std::string good = processTempPath("sheet_good.jpg"), bad = processTempPath("sheet_bad.jpg");
  ASSERT_TRUE(sheets::writeBytes(good, sheets::encode(120, 120, 3)));
  ASSERT_TRUE(sheets::writeBytes(bad, "not a sheet"));
  const std::size_t before = openFiles();
  for (int i = 0; i < 5; ++i) {
    for (bool checkAll : {false, true}) {
      SheetPieces sheet;
      std::string error;
      EXPECT_TRUE(readSheetPieces(good, {{0, 0, 120}}, 1, checkAll, sheet, error));
      EXPECT_FALSE(readSheetPieces(bad, {{0, 0, 120}}, 1, checkAll, sheet, error));
    }
  }
  EXPECT_EQ(openFiles(), before);
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

TEST(PhotoSheetReader, SizeLimit) {
  EXPECT_TRUE(photoSheetSizeAccepted(12000, 10560));
  EXPECT_TRUE(photoSheetSizeAccepted(16384, 16384));  // the limit itself
  EXPECT_FALSE(photoSheetSizeAccepted(16384, 16385));
  EXPECT_FALSE(photoSheetSizeAccepted(65500, 65500));
  EXPECT_FALSE(photoSheetSizeAccepted(0, 100));
  EXPECT_FALSE(photoSheetSizeAccepted(100, 0));
  EXPECT_TRUE(photoSheetSizeAccepted(1, 1));
}

namespace {

constexpr bool underAddressSanitizer() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// In a death test's child: the address space limited to what the process
// has mapped and `more` bytes (the child ends with status 2 if that is not
// known).
void limitAddressSpace(long more) {
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm || std::fscanf(statm, "%ld", &pages) != 1) std::exit(2);
  std::fclose(statm);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + more;
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace

// Pieces whose pixels cannot be had are a refusal with a reason, not an
// exception: here the process may map only 128 MB more than it has and
// asks for 100000 tiles (4.3 GB).
TEST(PhotoSheetReader, PiecesBeyondTheMemoryAreRefused) {
  if (underAddressSanitizer())
    GTEST_SKIP() << "address-space limits mean nothing beside AddressSanitizer's shadow memory";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = processTempPath("sheet_beyond_memory.jpg");
  ASSERT_TRUE(sheets::writeBytes(path, sheets::encode(240, 120, 3)));
  EXPECT_EXIT(
      {
        const std::vector<SheetPiece> pieces(100000, SheetPiece{120, 0, 120});
        limitAddressSpace(128L << 20);
        SheetPieces sheet;
        std::string error;
        bool read = readSheetPieces(path, pieces, 1, false, sheet, error);
        std::fprintf(stderr, "%d %s\n", read, error.c_str());
        std::exit(read || !sheet.pixels.empty() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "0 not enough memory for 100000 pieces");
  std::remove(path.c_str());
}

// Tiles of the demo sheet are read within 64 MB more than the process has
// mapped: the sheet is never decoded whole (that takes 380 MB).
TEST(PhotoSheetReader, TilesOfALargeSheetNeedLittleMemory) {
  if (underAddressSanitizer())
    GTEST_SKIP() << "address-space limits mean nothing beside AddressSanitizer's shadow memory";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        limitAddressSpace(64L << 20);
        SheetPieces sheet;
        std::string error;
        bool read = readSheetPieces(kSheet, {{0, 0, 120}, {32 * 120, 87 * 120, 120}}, 1, true, sheet, error);
        std::fprintf(stderr, "%d %s\n", read, error.c_str());
        std::exit(read ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "1 ");
}

// Damaged sheets, each of which once ended the program inside the
// toolkit's loader (a crash or an allocation failure), are refused with
// the reason, and leave the sheet empty.
TEST(PhotoSheetReader, RefusesDamagedSheetsWithTheReason) {
  std::vector<sheets::Damaged> cases = sheets::damagedSheets();
  cases.push_back({"missing", "", "No such file or directory"});
  for (const sheets::Damaged& c : cases) {
    const std::string path = processTempPath("damaged_sheet.jpg");
    std::remove(path.c_str());
    if (std::string(c.name) != "missing") {
      ASSERT_TRUE(sheets::writeBytes(path, c.bytes));
    }
    // The damage lies below the piece read: the whole file is still checked.
    SheetPieces sheet;
    sheet.width = 7;
    sheet.pixels.assign(10, {1});
    std::string error;
    EXPECT_FALSE(readSheetPieces(path, {{0, 0, 120}}, 1, true, sheet, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(sheet.pixels.empty()) << c.name;
    EXPECT_EQ(sheet.width, 0) << c.name;
    std::remove(path.c_str());
  }
}

}  // namespace
