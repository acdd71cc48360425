// JPEG files read row by row with libjpeg alone, independently of the
// program's readers, as the reference the tests compare with.
#pragma once

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace sheets {

// A file opened and started: rows are read in order. Finishes a file read
// to its end and abandons one left part way.
class SheetRows {
 public:
  // rgb: colour rows whatever the file holds; else as the file holds them.
  SheetRows(const std::string& path, bool rgb) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) return;
    cinfo.err = jpeg_std_error(&jerr_);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file_);
    jpeg_read_header(&cinfo, TRUE);
    if (rgb) cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
  }
  ~SheetRows() {
    if (!file_) return;
    if (more())
      jpeg_abort_decompress(&cinfo);
    else
      jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file_);
  }
  SheetRows(const SheetRows&) = delete;
  SheetRows& operator=(const SheetRows&) = delete;

  bool opened() const { return file_ != nullptr; }
  bool more() const { return cinfo.output_scanline < cinfo.output_height; }
  // The number of the row read next.
  int y() const { return static_cast<int>(cinfo.output_scanline); }
  // Bytes in a row.
  std::size_t rowBytes() const { return static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components; }
  // Reads the next row into `into` (rowBytes() bytes).
  void read(unsigned char* into) {
    JSAMPROW row = into;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }

  jpeg_decompress_struct cinfo;

 private:
  std::FILE* file_;
  jpeg_error_mgr jerr_;
};

// Tile t (120 x 120 pixels, 100 tiles to a row) of a sheet as RGB, the
// file read only down to the tile's last row; empty if it cannot be opened.
inline std::vector<unsigned char> sheetTile(const std::string& path, int t) {
  SheetRows rows(path, true);
  if (!rows.opened()) return {};
  std::vector<unsigned char> tile(120 * 120 * 3), row(rows.rowBytes());
  const int y0 = (t / 100) * 120, x0 = (t % 100) * 120;
  while (rows.more() && rows.y() < y0 + 120) {
    const int y = rows.y();
    rows.read(row.data());
    if (y >= y0) std::copy(row.begin() + x0 * 3, row.begin() + (x0 + 120) * 3, tile.begin() + (y - y0) * 360);
  }
  return tile;
}

}  // namespace sheets
