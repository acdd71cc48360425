#include "viewer/photo_sheet.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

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

// Decodes an opened file. Only plain data lives in this frame across the
// library calls, so the jump out of the library skips no destructor.
bool decodeSheet(std::FILE* file, PhotoSheet& sheet, std::string& error) {
  jpeg_decompress_struct cinfo;
  SheetErrorManager manager;
  cinfo.err = jpeg_std_error(&manager.pub);
  manager.pub.error_exit = sheetErrorExit;
  manager.pub.emit_message = sheetMessage;
  manager.message[0] = '\0';
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&cinfo);
    error = manager.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kDecoderMemory;
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);

  if (!photoSheetSizeAccepted(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(manager.message, sizeof manager.message, "its size %u x %u is out of range (at most %lld pixels)",
                  cinfo.image_width, cinfo.image_height, kMaxSheetPixels);
    refuseSheet(cinfo);
  }
  cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);

  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components;
  bool allocated = true;
  try {
    sheet.pixels.resize(stride * cinfo.output_height);
  } catch (const std::bad_alloc&) {
    allocated = false;  // reported outside the handler: no jump out of it
  }
  if (!allocated) {
    std::snprintf(manager.message, sizeof manager.message, "not enough memory for its %u x %u pixels",
                  cinfo.output_width, cinfo.output_height);
    refuseSheet(cinfo);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = sheet.pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  sheet.width = static_cast<int>(cinfo.output_width);
  sheet.height = static_cast<int>(cinfo.output_height);
  sheet.channels = cinfo.output_components;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool photoSheetSizeAccepted(long long width, long long height) {
  return width > 0 && height > 0 && width * height <= kMaxSheetPixels;
}

bool readPhotoSheet(const std::string& path, PhotoSheet& sheet, std::string& error) {
  sheet = PhotoSheet();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool read = decodeSheet(file, sheet, error);
  std::fclose(file);
  if (!read) sheet = PhotoSheet();  // and its memory goes
  return read;
}
