#include "viewer/photo_sheet.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <jpeglib.h>

#include "viewer/sheet_index.h"

namespace {

// libjpeg reports errors through this manager: the message is kept and
// control jumps back to the reader, which gives up on the file.
struct SheetErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void sheetErrorExit(j_common_ptr cinfo) {
  SheetErrorManager* manager = reinterpret_cast<SheetErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

// A refusal of this reader's own (message already in the manager).
[[noreturn]] void refuseSheet(jpeg_decompress_struct& cinfo) {
  std::longjmp(reinterpret_cast<SheetErrorManager*>(cinfo.err)->jump, 1);
}

// Warnings (level -1) tell of corrupt data that libjpeg would paper over
// with grey: a sheet that needs it is damaged, and is refused as a whole.
void sheetMessage(j_common_ptr cinfo, int level) {
  if (level < 0) sheetErrorExit(cinfo);
}

// Memory libjpeg may take for its own work (coefficient buffers of a
// progressive file); beyond it libjpeg refuses the file.
constexpr long kDecoderMemory = 512L << 20;

// The decoder reports its errors to the manager. The caller arms the
// manager's jump (setjmp must run in the frame it returns to) before
// createDecoder, and on the jump gives up with abandonDecoder.
void watchDecoderErrors(jpeg_decompress_struct& cinfo, SheetErrorManager& manager) {
  cinfo.err = jpeg_std_error(&manager.pub);
  manager.pub.error_exit = sheetErrorExit;
  manager.pub.emit_message = sheetMessage;
  manager.message[0] = '\0';
}

void createDecoder(jpeg_decompress_struct& cinfo) {
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kDecoderMemory;
}

bool abandonDecoder(jpeg_decompress_struct& cinfo, const SheetErrorManager& manager, std::string& error) {
  jpeg_destroy_decompress(&cinfo);
  error = manager.message;
  return false;
}

// The output rows [first, last) that some piece needs, in order, merged.
using RowSpans = std::vector<std::pair<long long, long long>>;

bool pieceOnSheet(const SheetPiece& p, long long width, long long height) {
  return p.size > 0 && p.x >= 0 && p.y >= 0 && p.x + p.size <= width && p.y + p.size <= height;
}

// Copies output row y (3 bytes per pixel) into every piece that holds it.
void copyRow(const std::vector<SheetPiece>& pieces, const std::vector<bool>& alone, int denominator, long long y,
             const unsigned char* row, SheetPieces& out) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (out.pixels[i].empty() || alone[i]) continue;
    const long long side = pieces[i].size / denominator, top = pieces[i].y / denominator;
    if (y < top || y >= top + side) continue;
    std::memcpy(out.pixels[i].data() + (y - top) * side * 3, row + pieces[i].x / denominator * 3,
                static_cast<std::size_t>(side) * 3);
  }
}

// Decodes an opened file. Only plain data and the caller's objects live in
// this frame across the library calls, so the jump out of the library
// skips no destructor.
bool decodePieces(std::FILE* file, const std::vector<SheetPiece>& pieces, int denominator, bool checkAll,
                  const std::vector<bool>& alone, RowSpans& spans, SheetPieces& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  SheetErrorManager manager;
  watchDecoderErrors(cinfo, manager);
  if (setjmp(manager.jump)) return abandonDecoder(cinfo, manager, error);
  createDecoder(cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);

  if (!photoSheetSizeAccepted(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(manager.message, sizeof manager.message, "its size %u x %u is out of range (at most %lld pixels)",
                  cinfo.image_width, cinfo.image_height, kMaxSheetPixels);
    refuseSheet(cinfo);
  }
  out.width = static_cast<int>(cinfo.image_width);
  out.height = static_cast<int>(cinfo.image_height);

  bool allocated = true;
  try {
    out.pixels.assign(pieces.size(), {});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!pieceOnSheet(pieces[i], out.width, out.height)) continue;
      const std::size_t side = static_cast<std::size_t>(pieces[i].size / denominator);
      out.pixels[i].resize(side * side * 3);
      if (alone[i]) continue;  // decoded from its own bytes
      const long long top = pieces[i].y / denominator;
      spans.emplace_back(top, top + static_cast<long long>(side));
    }
  } catch (const std::bad_alloc&) {
    allocated = false;  // reported outside the handler: no jump out of it
  }
  if (!allocated) {
    std::snprintf(manager.message, sizeof manager.message, "not enough memory for %zu pieces", pieces.size());
    refuseSheet(cinfo);
  }
  std::sort(spans.begin(), spans.end());

  // Grey sheets are widened by libjpeg itself.
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              cinfo.output_width * 3, 1);
  const long long rows = cinfo.output_height;
  for (const auto& span : spans) {
    if (span.second <= cinfo.output_scanline) continue;  // within rows already read
    if (span.first > cinfo.output_scanline)
      jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(span.first - cinfo.output_scanline));
    while (cinfo.output_scanline < span.second && cinfo.output_scanline < rows) {
      const long long y = cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, row, 1);
      ++out.rowsDecoded;
      copyRow(pieces, alone, denominator, y, row[0], out);
    }
  }
  if (checkAll) {
    // Skipping to the very end reads no data; skipping to the last row and
    // decoding it reads all of it, and finishing reads on to the end marker.
    if (cinfo.output_scanline + 1 < rows)
      jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(rows - 1 - cinfo.output_scanline));
    if (cinfo.output_scanline < rows) {
      jpeg_read_scanlines(&cinfo, row, 1);
      ++out.rowsDecoded;
    }
    jpeg_finish_decompress(&cinfo);
  } else {
    jpeg_abort_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Decodes one piece written as a JPEG file of its own into `pixels` (side
// x side RGB), under the same error handling as the sheet.
bool decodePieceBytes(const std::string& jpeg, int denominator, std::vector<unsigned char>& pixels,
                      std::string& error) {
  jpeg_decompress_struct cinfo;
  SheetErrorManager manager;
  watchDecoderErrors(cinfo, manager);
  if (setjmp(manager.jump)) return abandonDecoder(cinfo, manager, error);
  createDecoder(cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
  if (stride * cinfo.output_height != pixels.size()) {
    std::snprintf(manager.message, sizeof manager.message, "a piece decodes to %u x %u pixels", cinfo.output_width,
                  cinfo.output_height);
    refuseSheet(cinfo);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// The pieces that the index lets decode alone, each from its own bytes.
bool decodePiecesAlone(std::FILE* file, const SheetIndex& index, const std::vector<SheetPiece>& pieces,
                       int denominator, const std::vector<bool>& alone, SheetPieces& out, std::string& error) {
  std::string jpeg;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!alone[i] || out.pixels[i].empty()) continue;
    if (!pieceJpeg(file, index, pieces[i].x, pieces[i].y, pieces[i].size, jpeg)) {
      error = "its data ends before a photograph's";
      return false;
    }
    if (!decodePieceBytes(jpeg, denominator, out.pixels[i], error)) return false;
    out.rowsDecoded += pieces[i].size / denominator;
    ++out.piecesAlone;
  }
  return true;
}

}  // namespace

bool photoSheetSizeAccepted(long long width, long long height) {
  return width > 0 && height > 0 && width * height <= kMaxSheetPixels;
}

int sheetScaleDenominator(int size, int shown) {
  int denominator = 1;
  while (denominator < 8 && size / (2 * denominator) >= shown) denominator *= 2;
  return denominator;
}

bool readSheetPieces(const std::string& path, const std::vector<SheetPiece>& pieces, int denominator,
                     bool checkAll, SheetPieces& out, std::string& error, const SheetIndex* index) {
  out = SheetPieces();
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) {
    error = "scale 1/" + std::to_string(denominator) + " is not one libjpeg decodes at";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<bool> alone(pieces.size(), false);
  if (index && !checkAll)
    for (std::size_t i = 0; i < pieces.size(); ++i)
      alone[i] = pieceIndexed(*index, pieces[i].x, pieces[i].y, pieces[i].size);
  RowSpans spans;
  bool read = decodePieces(file, pieces, denominator, checkAll, alone, spans, out, error) &&
              (!index || decodePiecesAlone(file, *index, pieces, denominator, alone, out, error));
  std::fclose(file);
  if (!read) out = SheetPieces();  // and its memory goes
  return read;
}
