// The real program under the test display: started with the demo seed
// ("-load") or after a batch run ("-run"), its window is found on the X
// server, its 3D view is read back from the screen, and a 'q' typed over
// the view ends it with status 0.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damaged_sheets.h"
#include "temp_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

class Program {
 public:
  // Runs the program in `folder` (the data folder unless given).
  Program(const std::vector<std::string>& args, const std::string& log, const std::string& folder = KALVORA_DATA_DIR) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(120);
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      int devnull = open("/dev/null", O_RDONLY);
      if (devnull >= 0) dup2(devnull, 0);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(KALVORA_EXE));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(KALVORA_EXE, argv.data());
      _exit(121);
    }
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Exit status, or -1 if still running after `seconds`.
  int waitExit(double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  bool running() { return waitExit(0.0) == -1 && !exited_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

void findWindows(Display* d, Window w, const char* title, std::vector<Window>& found) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    if (std::strcmp(name, title) == 0) found.push_back(w);
    XFree(name);
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) findWindows(d, children[i], title, found);
  if (children) XFree(children);
}

// The window with `title` that is not among `known` (windows of other
// processes, this test binary's own included, share the title).
Window findNewWindow(Display* d, const char* title, const std::vector<Window>& known) {
  std::vector<Window> found;
  findWindows(d, DefaultRootWindow(d), title, found);
  for (Window w : found)
    if (std::find(known.begin(), known.end(), w) == known.end()) return w;
  return 0;
}

struct ViewPixels {
  long orange = 0, blue = 0;
  double orangeX = 0, blueX = 0;
  bool cornersBackground = false;
};

// The 3D view's area (5, 5, 840, 620) of the program's window.
bool readView(Display* d, Window w, ViewPixels& v) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, w, 5, 5, 840, 620, AllPlanes, ZPixmap);
  if (!image) return false;
  auto rgb = [&](int x, int y, int c[3]) {
    unsigned long p = XGetPixel(image, x, y);
    c[0] = (p & image->red_mask) >> 16;
    c[1] = (p & image->green_mask) >> 8;
    c[2] = p & image->blue_mask;
  };
  v = ViewPixels();
  int c[3];
  v.cornersBackground = true;
  for (auto xy : {std::pair<int, int>{2, 2}, {837, 2}, {2, 617}, {837, 617}}) {
    rgb(xy.first, xy.second, c);
    if (!(c[0] == 200 && c[1] == 200 && c[2] == 210)) v.cornersBackground = false;
  }
  for (int y = 0; y < 620; y += 2)
    for (int x = 0; x < 840; x += 2) {
      rgb(x, y, c);
      if (c[0] > c[2] + 30) {
        ++v.orange;
        v.orangeX += x;
      } else if (c[2] > c[0] + 30 && !(c[0] == 200 && c[2] == 210)) {
        ++v.blue;
        v.blueX += x;
      }
    }
  if (v.orange) v.orangeX /= v.orange;
  if (v.blue) v.blueX /= v.blue;
  XDestroyImage(image);
  return true;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits until the program's window shows both persons on the view.
Window waitForPersons(Display* d, Program& program, const std::vector<Window>& known, const std::string& log,
                      double startSeconds) {
  const char* title = ">> Kalvora | Executable Demo";
  Window w = 0;
  ViewPixels view;
  bool seen = false;
  auto end = Clock::now() + std::chrono::duration<double>(startSeconds);
  while (Clock::now() < end && !seen) {
    if (!program.running()) {
      ADD_FAILURE() << "the program ended\n" << readFile(log);
      return 0;
    }
    if (!w) w = findNewWindow(d, title, known);
    if (w && readView(d, w, view) && view.cornersBackground && view.orange > 500 && view.blue > 500)
      seen = true;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (!seen) {
    ADD_FAILURE() << "window " << w << " orange " << view.orange << " blue " << view.blue << "\n" << readFile(log);
    return 0;
  }
  EXPECT_LT(view.orangeX, 420);
  EXPECT_GT(view.blueX, 420);
  return w;
}

// An input event for window w at (x, y), with the fields the X server
// fills in; sent as pressed, then as released.
template <class Event>
void sendPressAndRelease(Display* d, Window w, Event event, int press, long pressMask, int release,
                         long releaseMask) {
  event.display = d;
  event.window = w;
  event.root = DefaultRootWindow(d);
  event.same_screen = True;
  event.time = CurrentTime;
  event.type = press;
  XSendEvent(d, w, True, pressMask, reinterpret_cast<XEvent*>(&event));
  event.type = release;
  XSendEvent(d, w, True, releaseMask, reinterpret_cast<XEvent*>(&event));
  XFlush(d);
}

void typeKey(Display* d, Window w, KeySym sym) {
  XKeyEvent key;
  std::memset(&key, 0, sizeof key);
  key.x = key.y = 300;
  key.keycode = XKeysymToKeycode(d, sym);
  sendPressAndRelease(d, w, key, KeyPress, KeyPressMask, KeyRelease, KeyReleaseMask);
}

// A left click at (x, y) of window w.
void click(Display* d, Window w, int x, int y) {
  XButtonEvent button;
  std::memset(&button, 0, sizeof button);
  button.x = x;
  button.y = y;
  button.button = Button1;
  sendPressAndRelease(d, w, button, ButtonPress, ButtonPressMask, ButtonRelease, ButtonReleaseMask);
}

// The 3D view: the child window of w that is 840 x 620 pixels.
Window viewWindow(Display* d, Window w) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.width == 840 && a.height == 620) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// Starts the program, waits for its window to show both persons, then
// types 'q' over the view and expects status 0.
void showAndQuit(const std::vector<std::string>& args, const std::string& log, double startSeconds,
                 const std::string& folder = KALVORA_DATA_DIR) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  std::vector<Window> known;
  findWindows(d, DefaultRootWindow(d), ">> Kalvora | Executable Demo", known);
  Program program(args, log, folder);
  Window w = waitForPersons(d, program, known, log, startSeconds);
  ASSERT_NE(w, 0u);
  XWarpPointer(d, None, w, 0, 0, 0, 0, 420, 300);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  typeKey(d, w, XK_q);
  EXPECT_EQ(program.waitExit(30), 0) << readFile(log);
  XCloseDisplay(d);
}

TEST(ProgramWindow, LoadsTheDemoSeedAndQuitsOnQ) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::string log = processTempPath("load.log");
  showAndQuit({"-load", "wrestling/wrestling1.seed"}, log, 60);
  std::string out = readFile(log);
  EXPECT_NE(out.find("dataname  = wrestling"), std::string::npos) << out;
  EXPECT_NE(out.find("load ./wrestling/wrestling.jpg"), std::string::npos) << out;
  EXPECT_EQ(out.find("Fail to load"), std::string::npos) << out;
}

TEST(ProgramWindow, ShowsTheChainOfABatchRun) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::string log = processTempPath("run.log");
  showAndQuit({"-run", "wrestling/wrestling1.seed", processTempPath("run.pp3d"), "12", "2"}, log, 180);
  std::string out = readFile(log);
  EXPECT_NE(out.find("Sampling done."), std::string::npos) << out;
}

}  // namespace

namespace {

// After a number is typed into "# of samples:" that box has the keyboard;
// the letters it cannot take, 'q' among them, still end the program, and
// so does 'q' once a click has given the 3D view the keyboard.
TEST(ProgramWindow, QuitKeysWorkFromANumberBoxAndAfterAClickIntoTheView) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (bool clickView : {false, true}) {
    std::string log = processTempPath("focus.log");
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    std::vector<Window> known;
    findWindows(d, DefaultRootWindow(d), ">> Kalvora | Executable Demo", known);
    Program program({"-load", "wrestling/wrestling1.seed"}, log);
    Window w = waitForPersons(d, program, known, log, 60);
    ASSERT_NE(w, 0u);
    Window view = viewWindow(d, w);
    ASSERT_NE(view, 0u);

    click(d, w, 140, 647);  // into "# of samples:"
    typeKey(d, w, XK_7);
    if (clickView) {
      click(d, view, 415, 295);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    typeKey(d, w, XK_q);
    EXPECT_EQ(program.waitExit(30), 0) << clickView << "\n" << readFile(log);
    XCloseDisplay(d);
  }
}

}  // namespace

namespace {

// A copy of the data folder (links to its files) whose photograph sheet is
// made by `makeSheet`, given the sheet's path.
template <class MakeSheet>
std::string dataFolderWithSheet(const std::string& name, MakeSheet makeSheet) {
  namespace fs = std::filesystem;
  const fs::path folder = processTempPath(name);
  fs::remove_all(folder);
  fs::create_directories(folder / "wrestling");
  for (const fs::directory_entry& e : fs::directory_iterator(KALVORA_DATA_DIR))
    if (e.path().filename() != "wrestling") fs::create_symlink(e.path(), folder / e.path().filename());
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KALVORA_DATA_DIR) / "wrestling"))
    if (e.path().filename() != "wrestling.jpg") fs::create_symlink(e.path(), folder / "wrestling" / e.path().filename());
  makeSheet((folder / "wrestling" / "wrestling.jpg").string());
  return folder.string();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A batch run never shows the window, so it never opens the sheet: here the
// sheet is a pipe with no writer, which would block the program that opens it.
TEST(ProgramWindow, BatchRunNeverOpensThePhotographSheet) {
  const std::string folder =
      dataFolderWithSheet("sheet_pipe", [](const std::string& sheet) { ASSERT_EQ(mkfifo(sheet.c_str(), 0644), 0); });
  const std::string log = processTempPath("batch_sheet.log");
  Program program({"-run+quit", "wrestling/wrestling1.seed", processTempPath("batch_sheet.pp3d"), "1", "1"}, log,
                  folder);
  EXPECT_EQ(program.waitExit(60), 0) << readFile(log);
  EXPECT_EQ(readFile(log).find("load ./wrestling/wrestling.jpg"), std::string::npos) << readFile(log);
  std::filesystem::remove_all(folder);
}

// Damaged sheets once ended every mode inside the toolkit's loader. A batch
// run does not read them; the window reports the sheet once, shows
// placeholders and runs on.
TEST(ProgramWindow, DamagedSheetsLeaveEveryModeWorking) {
  for (const sheets::Damaged& damaged : sheets::damagedSheets()) {
    const std::string name = damaged.name;
    if (name != "absurd size" && name != "size beyond int" && name != "corrupt data") continue;
    const std::string folder = dataFolderWithSheet("sheet_damaged", [&](const std::string& sheet) {
      ASSERT_TRUE(sheets::writeBytes(sheet, damaged.bytes));
    });
    const std::string log = processTempPath("damaged_sheet.log");
    {
      Program batch({"-run+quit", "wrestling/wrestling1.seed", processTempPath("damaged_sheet.pp3d"), "1", "1"},
                    log, folder);
      EXPECT_EQ(batch.waitExit(60), 0) << name << "\n" << readFile(log);
    }
    if (!std::getenv("DISPLAY")) continue;
    showAndQuit({"-load", "wrestling/wrestling1.seed"}, log, 60, folder);
    const std::string out = readFile(log);
    EXPECT_EQ(count(out, "Fail to load ./wrestling/wrestling.jpg: "), 1u) << name << "\n" << out;
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
