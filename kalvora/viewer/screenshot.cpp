/*
 * Saves the 3D view as numbered binary PPM pictures. The button callback builds the next name and
 * redraws the player view into its back buffer. saveScreenshot reads that buffer row by row into a
 * Pic, and ppm_write hands the Pic to kv::replaceFile. screenshotCounter and screenshotName carry
 * the state from one press to the next. Pic buffers come from pic_alloc, which exits the process
 * rather than return null, and go back through pic_free.
 */
#include "viewer/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/gl.h>

#include "platform/platform.h"
#include "viewer/main_window.h"
#include "viewer/player_view.h"

int screenshotCounter = 0;
char screenshotName[64] = "";

void screenshotCallback(Fl_Widget* w, void*) {
  // Only the screenshot button triggers a save; a null or other widget does nothing, and the
  // counter stays.
  if (!w || w != screenshotButton) return;
  // With mode 1, counter 7 gives "scr00007.ppm"; when no name can be made nothing is saved and the
  // counter does not move.
  if (!CreateScreenFilename(1, screenshotCounter, screenshotName, sizeof screenshotName)) return;
  bool saved = false;
  if (playerView && playerView->shown()) {
    // After a buffer swap the back buffer's content is undefined and the
    // front buffer may be covered; render the frame on screen once more
    // into the back buffer (without swapping) and read that.
    playerView->make_current();
    playerView->draw();
    // draw() is called directly rather than scheduled, and glFinish makes the read below wait
    // until that rendering is complete.
    glFinish();
    glReadBuffer(GL_BACK);
    saved = saveScreenshot(playerView->w(), playerView->h(), screenshotName);
  } else {
    std::printf("Error in Saving %s: the 3D view is not shown\n", screenshotName);
  }
  if (saved) std::printf("%s is saved to disk.\n", screenshotName);
  std::fflush(stdout);
  // Advances even when the save failed, so each press that made a name moves on to a fresh number.
  ++screenshotCounter;
}

bool CreateScreenFilename(int saveToFileMode, int counter, char* buffer, std::size_t bufferSize) {
  if (!buffer || bufferSize == 0) return false;
  buffer[0] = '\0';
  const char* prefix = nullptr;
  if (saveToFileMode == 1)
    prefix = "scr";
  else if (saveToFileMode == 2)
    prefix = "pic";
  if (!prefix) {
    std::printf("Error in CreateScreenFilename: saveToFileMode is not recognized.\n");
    return false;
  }
  // %05d pads to five digits but does not cut longer numbers: counter 123456 gives
  // "scr123456.ppm". A truncated result (n at least bufferSize) or an encoding error empties the
  // buffer and returns false.
  int n = std::snprintf(buffer, bufferSize, "%s%05d.ppm", prefix, counter);
  if (n < 0 || static_cast<std::size_t>(n) >= bufferSize) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool saveScreenshot(int width, int height, const char* name) {
  if (!name || !name[0]) return false;
  if (width <= 0 || height <= 0) {
    std::printf("Error in Saving %s: the view has no pixels\n", name);
    return false;
  }
  Pic* pic = pic_alloc(width, height);
  std::printf("File to save to: %s\n", name);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  // No row padding, so each row read occupies exactly rowBytes in data, matching the offsets
  // computed below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL rows run bottom to top; the picture is stored top row first.
  for (int y = 0; y < height; ++y)
    glReadPixels(0, y, width, 1, GL_RGB, GL_UNSIGNED_BYTE,
                 pic->data + static_cast<std::size_t>(height - 1 - y) * rowBytes);
  std::string reason;
  bool saved = ppm_write(name, pic, &reason) != 0;
  if (saved)
    std::printf("File saved Successfully\n");
  else
    std::printf("Error in Saving %s: %s\n", name, reason.c_str());
  pic_free(pic);
  return saved;
}

namespace {

// Reports, waits for a key and ends the process, which is why pic_alloc has no null return.
[[noreturn]] void allocationFailed(std::size_t bytes) {
  std::fprintf(stderr, "pic_alloc: Can't allocate %zu bytes of memory, aborting\n", bytes);
  std::fflush(stderr);
  kv::pauseForKey();
  std::exit(1);
}

}  // namespace

Pic* pic_alloc(int width, int height) {
  if (width < 0 || height < 0) {
    std::fprintf(stderr, "pic_alloc: invalid picture size %d x %d, aborting\n", width, height);
    std::fflush(stderr);
    kv::pauseForKey();
    std::exit(1);
  }
  Pic* pic = static_cast<Pic*>(std::malloc(sizeof(Pic)));
  if (!pic) allocationFailed(sizeof(Pic));
  // Sized in 64 bits: width x height x 3 overflows an int for large views.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  // A picture with zero width or height still gets a one-byte buffer, so data is non-null and
  // ppm_write accepts it.
  pic->data = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
  if (!pic->data) {
    std::free(pic);
    allocationFailed(bytes);
  }
  pic->width = width;
  pic->height = height;
  pic->bytesPerPixel = 3;
  return pic;
}

void pic_free(Pic* pic) {
  if (!pic) return;
  std::free(pic->data);
  std::free(pic);
}

int ppm_write(const char* path, const Pic* pic, std::string* reason) {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  // Each early return leaves any existing file at path untouched.
  if (!path || !pic || !pic->data) return fail("no picture");
  if (pic->bytesPerPixel != 3) {
    std::fprintf(stderr, "ppm_write: can't write %d byte per pixel Pic\n", pic->bytesPerPixel);
    return fail("not 3 bytes per pixel");
  }
  if (pic->width < 0 || pic->height < 0) return fail("negative picture size");
  // A failed write never leaves a truncated picture in place of an older one.
  std::string why;
  const bool written = kv::replaceFile(
      path,
      [&](std::ostream& out) {
        // Header "P6 width height 255" then raw RGB rows, top row first, which is exactly the Pic
        // layout.
        out << "P6 " << pic->width << " " << pic->height << " 255\n";
        out.write(reinterpret_cast<const char*>(pic->data),
                  static_cast<std::streamsize>(pic->width) * pic->height * 3);
      },
      &why);
  if (!written) {
    std::fprintf(stderr, "ppm_write: error writing %s: %s\n", path, why.c_str());
    return fail(why);
  }
  return 1;
}
