// Small photograph sheets made with libjpeg for the tests: good ones with a
// known pattern, and the damaged kinds that once ended the program (a header
// claiming an absurd size, a file cut short, corrupt data, no JPEG at all).
#pragma once

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sheets {

// Pixel (x, y) of the test pattern, channel c: smooth, so that JPEG keeps
// it within a few levels (for sheets up to 240 x 240 pixels).
inline unsigned char pattern(int x, int y, int c) { return static_cast<unsigned char>((x + y) / 3 + c * 40 + 20); }

// How encodePixels writes a file.
struct JpegSettings {
  int quality = 100;
  int lumaSampling = 1;  // luma blocks per colour block, each way
  int restartInterval = 0;
  bool progressive = false;
  int commentLength = 0;  // a comment segment before the frame, as cameras write long ones
};

// A JPEG file of width x height pixels (1 or 3 components, rows in order).
inline std::string encodePixels(const std::vector<unsigned char>& pixels, int width, int height, int components,
                                const JpegSettings& settings) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, settings.quality, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = c == 0 ? settings.lumaSampling : 1;
  cinfo.restart_interval = settings.restartInterval;
  if (settings.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (settings.commentLength > 0) {
    const std::string comment(settings.commentLength, 'c');
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()), comment.size());
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(&pixels[static_cast<std::size_t>(cinfo.next_scanline) * width * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

// A JPEG file of width x height pixels (1 or 3 components) of the pattern,
// quality 100 without chroma subsampling, baseline or progressive.
inline std::string encode(int width, int height, int components, bool progressive = false) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) pixels[(static_cast<std::size_t>(y) * width + x) * components + c] = pattern(x, y, c);
  JpegSettings settings;
  settings.progressive = progressive;
  return encodePixels(pixels, width, height, components, settings);
}

// Pixels textured like a photograph: fine detail in brightness, colour
// changing slowly.
inline std::vector<unsigned char> texturedPixels(int width, int height, int components) {
  std::vector<unsigned char> pixels(width * height * components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        pixels[(y * width + x) * components + c] = static_cast<unsigned char>(
            128 + 50 * std::sin(x / 6.0) * std::cos(y / 9.0) + 30 * std::sin((x + 2 * y) / 40.0 + c));
  return pixels;
}

// The same file with the frame header's size replaced (baseline or
// progressive frame).
inline std::string withSize(std::string jpeg, int width, int height) {
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        (static_cast<unsigned char>(jpeg[i + 1]) == 0xC0 || static_cast<unsigned char>(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  return jpeg;
}

// The entropy-coded data (after the scan header) overwritten with bytes
// that decode to nonsense.
inline std::string garbled(std::string jpeg) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xDA) {
      std::size_t start = i + 2 + ((static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]));
      for (std::size_t k = start + 4; k + 2 < jpeg.size(); k += 3) jpeg[k] = static_cast<char>(0xFF), jpeg[k + 1] = static_cast<char>(0xD3);
      break;
    }
  return jpeg;
}

struct Damaged {
  const char* name;
  std::string bytes;
  const char* reason;  // part of the reader's message
};

// Each kind of damage, small enough to write in a moment.
inline std::vector<Damaged> damagedSheets() {
  const std::string grey = encode(16, 16, 1), colour = encode(240, 240, 3);
  return {
      // A few hundred bytes whose header claims 65500 x 65500 pixels.
      {"absurd size", withSize(grey, 65500, 65500), "out of range"},
      // 40000 x 40000 x 3 bytes, more than an int counts: a buffer sized
      // with wrapped arithmetic is far too small for the rows written.
      {"size beyond int", withSize(colour, 40000, 40000), "out of range"},
      {"absurd size, cut short", withSize(grey, 65500, 65500).substr(0, 171), "Premature end"},
      // Within the pixel limit, but a progressive file makes libjpeg keep
      // every coefficient: 1.5 GB for 16000 x 16000 colour pixels.
      {"progressive, too much decoder memory", withSize(encode(16, 16, 3, true), 16000, 16000), "Backing store"},
      {"cut short", colour.substr(0, colour.size() / 2), "Premature end"},
      {"corrupt data", garbled(colour), "Corrupt JPEG data"},
      {"empty", "", "Empty input file"},
      {"not a JPEG file", "P6 2 2 255\n............", "Not a JPEG file"},
  };
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace sheets
