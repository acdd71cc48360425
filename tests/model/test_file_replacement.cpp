// The replace-when-whole writer that every data file of the program goes
// through: failed writes leave the old file, links and permissions survive,
// concurrent writers never share a temporary file, numbers are classic.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "folder_test_support.h"
#include "joint_angle_test_support.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

auto text(const std::string& content) {
  return [content](std::ostream& out) { out << content; };
}

class ReplaceFile : public ::testing::Test {
 protected:
  void TearDown() override { kv::setReplaceFileFaultForTesting(nullptr); }
  std::string at(const std::string& name) const { return folder_.path() + "/" + name; }
  jamtest::TempFolder folder_;
};

TEST_F(ReplaceFile, FailedWritesKeepTheOldFileAndSayWhy) {
  writeText(at("kept.txt"), "old content");
  kv::setReplaceFileFaultForTesting([&](const std::string& p) { return p == at("kept.txt"); });
  std::string reason;
  EXPECT_FALSE(kv::replaceFile(at("kept.txt"), text("new"), &reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(readAll(at("kept.txt")), "old content");
  EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"kept.txt"});  // no temporary left

  fs::create_directory(at("folder"));
  writeText(at("plain"), "");
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);
  const struct {
    std::string path, reason;
  } cases[] = {
      {at("no/such/folder/x.txt"), "No such file or directory"},
      {at("folder"), "it is a folder"},
      {at("plain/x.txt"), "Not a directory"},
      {at("pipe"), "it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    reason.clear();
    EXPECT_FALSE(kv::canReplaceFile(c.path, &reason));
    EXPECT_EQ(reason, c.reason);
    reason.clear();
    EXPECT_FALSE(kv::replaceFile(c.path, text("x"), &reason));
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_TRUE(kv::canReplaceFile(at("new.txt")));
  EXPECT_FALSE(fs::exists(at("new.txt")));  // asking creates nothing
  EXPECT_EQ(entriesOf(folder_.path()), (std::vector<std::string>{"folder", "kept.txt", "pipe", "plain"}));
  EXPECT_TRUE(fs::is_fifo(at("pipe")));
}

// A file-size limit fails writes the way a full disk does, even for the
// superuser; the bytes of a small file reach the disk only when the stream
// is closed, so the failure shows there.
TEST_F(ReplaceFile, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
  writeText(at("kept.txt"), "old content");
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  const bool written = kv::replaceFile(at("kept.txt"), text(std::string(100, 'x')), &reason);
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(readAll(at("kept.txt")), "old content");
  EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"kept.txt"});
}

TEST_F(ReplaceFile, ALinkKeepsPointingAtTheReplacedFile) {
  fs::create_directory(at("real"));
  writeText(at("real/data.txt"), "old");
  fs::create_symlink("real/data.txt", at("link.txt"));
  fs::create_symlink(at("link.txt"), at("link2.txt"));  // a chain of links
  ASSERT_TRUE(kv::replaceFile(at("link2.txt"), text("new")));
  EXPECT_TRUE(fs::is_symlink(at("link.txt")));
  EXPECT_TRUE(fs::is_symlink(at("link2.txt")));
  EXPECT_EQ(readAll(at("real/data.txt")), "new");
  EXPECT_EQ(entriesOf(at("real")), std::vector<std::string>{"data.txt"});

  // A link to a file not made yet makes that file.
  fs::create_symlink("real/later.txt", at("dangling.txt"));
  ASSERT_TRUE(kv::replaceFile(at("dangling.txt"), text("made")));
  EXPECT_TRUE(fs::is_symlink(at("dangling.txt")));
  EXPECT_EQ(readAll(at("real/later.txt")), "made");

  fs::create_symlink("loop2", at("loop1"));
  fs::create_symlink("loop1", at("loop2"));
  std::string reason;
  EXPECT_FALSE(kv::replaceFile(at("loop1"), text("x"), &reason));
  EXPECT_EQ(reason, "Too many levels of symbolic links");
}

TEST_F(ReplaceFile, PermissionsOfAnExistingFileAreKept) {
  const mode_t previousMask = umask(022);
  for (mode_t mode : {0600, 0640, 0444, 0755}) {
    SCOPED_TRACE(mode);
    writeText(at("f"), "old");
    ASSERT_EQ(chmod(at("f").c_str(), mode), 0);
    ASSERT_TRUE(kv::replaceFile(at("f"), text("new")));
    EXPECT_EQ(modeOf(at("f")), mode);
    EXPECT_EQ(readAll(at("f")), "new");
  }
  // A new file gets what the umask allows, as any other new file would.
  ASSERT_TRUE(kv::replaceFile(at("fresh"), text("x")));
  EXPECT_EQ(modeOf(at("fresh")), 0644u);
  umask(previousMask);
}

TEST_F(ReplaceFile, ConcurrentWritersToOnePathNeverMixTheirFiles) {
  // Two writers (two processes saving one chain name) each write a file of
  // their own letter; whoever renames last wins, but the file is always one
  // of the two whole, and every write succeeds.
  const std::string target = at("shared.pp3d");
  const std::string contentA(200000, 'a'), contentB(200000, 'b');
  int failures[2] = {0, 0};
  auto writer = [&](int who) {
    for (int i = 0; i < 40; ++i)
      if (!kv::replaceFile(target, text(who == 0 ? contentA : contentB))) ++failures[who];
  };
  std::thread first(writer, 0), second(writer, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
  const std::string result = readAll(target);
  EXPECT_TRUE(result == contentA || result == contentB) << result.size();
  EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"shared.pp3d"});
}

TEST_F(ReplaceFile, NumbersAreClassicAndBackslashesSeparateFolders) {
  testlocale::CommaLocale comma;
  fs::create_directory(at("sub"));
  ASSERT_TRUE(kv::replaceFile(folder_.path() + "\\sub\\n.txt",
                              [](std::ostream& out) { out << 0.5 << ' ' << 1234567 << ' ' << 2.5e-7; }));
  EXPECT_EQ(readAll(at("sub/n.txt")), "0.5 1234567 2.5e-07");
}

}  // namespace
