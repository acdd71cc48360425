// Screenshots of the 3D view: binary PPM files "scr00000.ppm",
// "scr00001.ppm", ... in the working directory.
#pragma once

#include <cstddef>
#include <string>

class Fl_Widget;

// A picture in memory: rows top to bottom, each row left to right, R G B.
struct Pic {
  int width;
  int height;
  int bytesPerPixel;
  unsigned char* data;
};

extern int screenshotCounter;     // number of the next screenshot
extern char screenshotName[64];   // name of the last screenshot

// The "Screenshot" button: saves the 3D view under the next name.
void screenshotCallback(Fl_Widget* w, void* = nullptr);

// "scr" (mode 1) or "pic" (mode 2) followed by the counter as "%05d.ppm".
// Any other mode prints an error, leaves the buffer empty and returns false.
bool CreateScreenFilename(int saveToFileMode, int counter, char* buffer, std::size_t bufferSize);

// Reads width x height pixels of the current GL context's read buffer and
// writes them as a PPM file. Returns true when the file was written.
bool saveScreenshot(int width, int height, const char* name);

// A 3-byte-per-pixel picture; never null: ends the process with status 1
// when the memory cannot be had. Release with pic_free.
Pic* pic_alloc(int width, int height);
void pic_free(Pic* pic);

// Writes `pic` as binary PPM to `path`: 1 written, 0 failed, with the
// reason in `reason` when given. The file is replaced only once the whole
// picture is written (kv::replaceFile).
int ppm_write(const char* path, const Pic* pic, std::string* reason = nullptr);
