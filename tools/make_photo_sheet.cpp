// Writes the photograph sheet of a dataset: one 120 x 120 tile per
// annotation (tile t = annotation t, 100 tiles per row of tiles), showing
// both persons' 2D skeletons in the 3D view's colours with the tile number,
// plus the placeholder tile 8732 and a dark filler everywhere else.
//
//   make_photo_sheet <annotations.pp2d> <sheet.jpg>
//
// The sheet is 12000 x 10560 pixels; it is encoded one row of tiles at a
// time so that memory stays small, with full-resolution chroma (4:4:4) so
// that no tile bleeds into its neighbours. Same input, same bytes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "model/geometry.h"
#include "model/pose_files.h"
#include "platform/platform.h"

namespace {

constexpr int kTile = 120;
constexpr int kTilesPerRow = 100;
constexpr int kTileRows = 88;  // up to and including the placeholder's row
constexpr int kPlaceholder = 8732;
constexpr int kWidth = kTile * kTilesPerRow;
constexpr int kHeight = kTile * kTileRows;

struct Rgb {
  unsigned char r, g, b;
};

const Rgb kBackground{245, 245, 240};
const Rgb kBorder{160, 160, 160};
const Rgb kPersonA{255, 128, 64};
const Rgb kPersonB{64, 128, 255};
const Rgb kDigits{40, 40, 40};
const Rgb kPlaceholderGrey{128, 128, 128};
const Rgb kPlaceholderCross{60, 60, 60};
const Rgb kFiller{90, 90, 90};

// 3 x 5 digits, one row per entry, bit 2 = left column.
const unsigned char kFont[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// One tile being drawn inside a band of the sheet.
class TileCanvas {
 public:
  TileCanvas(std::vector<unsigned char>& band, int column) : band_(band), x0_(column * kTile) {}

  void set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kTile || y >= kTile) return;
    unsigned char* p = &band_[(static_cast<std::size_t>(y) * kWidth + x0_ + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  void fill(Rgb c) {
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) set(x, y, c);
  }
  void disc(double cx, double cy, double radius, Rgb c) {
    int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) set(x, y, c);
  }
  void ring(double cx, double cy, double radius, double width, Rgb c) {
    int x0 = static_cast<int>(std::floor(cx - radius - width)), x1 = static_cast<int>(std::ceil(cx + radius + width));
    int y0 = static_cast<int>(std::floor(cy - radius - width)), y1 = static_cast<int>(std::ceil(cy + radius + width));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        if (std::fabs(d - radius) <= width * 0.5) set(x, y, c);
      }
  }
  // A line about 2 pixels wide.
  void line(double ax, double ay, double bx, double by, Rgb c) {
    double length = std::hypot(bx - ax, by - ay);
    int steps = static_cast<int>(std::ceil(length * 2)) + 1;
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      disc(ax + (bx - ax) * t, ay + (by - ay) * t, 1.0, c);
    }
  }
  void number(int value, int x, int y, Rgb c) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    for (int k = 0; text[k]; ++k) {
      const unsigned char* glyph = kFont[text[k] - '0'];
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (glyph[row] & (4 >> col)) {
            int px = x + k * 8 + col * 2, py = y + row * 2;
            set(px, py, c);
            set(px + 1, py, c);
            set(px, py + 1, c);
            set(px + 1, py + 1, c);
          }
    }
  }

 private:
  std::vector<unsigned char>& band_;
  int x0_;
};

void drawAnnotation(TileCanvas& canvas, const Annotation2D& a, const Annotation2D& b, int index) {
  canvas.fill(kBackground);
  std::vector<Point2D> points(a.begin(), a.end());
  points.insert(points.end(), b.begin(), b.end());
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Point2D& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    minX = std::fmin(minX, p.x);
    maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y);
    maxY = std::fmax(maxY, p.y);
  }
  if (minX <= maxX) {
    double extent = std::fmax(maxX - minX, maxY - minY);
    double scale = extent > 0 ? 100.0 / extent : 1.0;
    double midX = 0.5 * (minX + maxX), midY = 0.5 * (minY + maxY);
    // Annotations are y-up; image rows run down.
    auto px = [&](const Point2D& p) { return 60.0 + (p.x - midX) * scale; };
    auto py = [&](const Point2D& p) { return 60.0 - (p.y - midY) * scale; };
    auto finite = [](const Point2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const Annotation2D* persons[2] = {&a, &b};
    const Rgb colours[2] = {kPersonA, kPersonB};
    for (int k = 0; k < 2; ++k) {
      const Annotation2D& person = *persons[k];
      if (person.size() < 17) continue;
      for (int j = 1; j < 17; ++j) {
        const Point2D& p = person[j];
        const Point2D& q = person[kJointParents[j]];
        if (finite(p) && finite(q)) canvas.line(px(p), py(p), px(q), py(q), colours[k]);
      }
      for (int j = 0; j < 17; ++j) {
        if (!finite(person[j])) continue;
        if (j == 8)
          canvas.ring(px(person[j]), py(person[j]), 5, 2, colours[k]);
        else
          canvas.disc(px(person[j]), py(person[j]), 2, colours[k]);
      }
    }
  }
  for (int i = 0; i < kTile; ++i) {
    canvas.set(i, 0, kBorder);
    canvas.set(i, kTile - 1, kBorder);
    canvas.set(0, i, kBorder);
    canvas.set(kTile - 1, i, kBorder);
  }
  canvas.number(index, 3, 3, kDigits);
}

void drawPlaceholder(TileCanvas& canvas) {
  canvas.fill(kPlaceholderGrey);
  for (int i = 0; i < kTile; ++i)
    for (int w = -1; w <= 1; ++w) {
      canvas.set(i + w, i, kPlaceholderCross);
      canvas.set(kTile - 1 - i + w, i, kPlaceholderCross);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_photo_sheet <annotations.pp2d> <sheet.jpg>\n");
    return 2;
  }
  std::vector<Annotation2D> annotationsA, annotationsB;
  if (!loadPP2D(argv[1], annotationsA, annotationsB)) {
    std::fprintf(stderr, "Fail to load %s\n", argv[1]);
    return 1;
  }
  int count = static_cast<int>(annotationsA.size());
  if (count > kPlaceholder) {
    std::fprintf(stderr, "only the first %d of %d annotations get a photograph\n", kPlaceholder, count);
    count = kPlaceholder;
  }

  // Compressed in memory and written whole: a failed write keeps the old
  // sheet rather than leaving half a file that looks up to date.
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &jpeg, &jpegSize);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 92, TRUE);
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  // A restart marker at each tile's share of a row of blocks: the viewer
  // then decodes a tile from its own bytes alone.
  cinfo.restart_interval = kTile / 8;
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<unsigned char> band(static_cast<std::size_t>(kWidth) * kTile * 3);
  for (int tileRow = 0; tileRow < kTileRows; ++tileRow) {
    for (int column = 0; column < kTilesPerRow; ++column) {
      int t = tileRow * kTilesPerRow + column;
      TileCanvas canvas(band, column);
      if (t < count)
        drawAnnotation(canvas, annotationsA[t], annotationsB[t], t);
      else if (t == kPlaceholder)
        drawPlaceholder(canvas);
      else
        canvas.fill(kFiller);
    }
    for (int y = 0; y < kTile; ++y) {
      JSAMPROW row = &band[static_cast<std::size_t>(y) * kWidth * 3];
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string reason;
  const bool written = kv::replaceFile(argv[2], [&](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(jpegSize));
  }, &reason);
  std::free(jpeg);
  if (!written) {
    std::fprintf(stderr, "Cannot write %s: %s\n", argv[2], reason.c_str());
    return 1;
  }
  std::printf("photograph sheet with %d annotations written to %s\n", count, argv[2]);
  return 0;
}
