// The writer that never replaces a file (chains under default names) and
// the test whether two paths name one file (outputs that are inputs).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/pose_files.h"
#include "platform/platform.h"

#include "folder_test_support.h"

namespace {

namespace fs = std::filesystem;

// Fixture giving each process its own empty folder, which is removed after each test.
class NewFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "new_file_" + std::to_string(getpid()) + "/";
    // Removing first clears anything left by an earlier run that had the same process id.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> entries() const { return entriesOf(dir); }
  std::string dir;
};

TEST_F(NewFile, WritesANewNameAndNeverReplacesAnExistingOne) {
  const std::string path = dir + "chain.pp3d";
  bool taken = true;
  std::string reason;
  // The writer callback fills the new file. taken starts true so the test can see it set to false
  // when the name was free.
  ASSERT_TRUE(kv::createNewFile(path, [](std::ostream& out) { out << "first " << 0.5; }, taken, &reason))
      << reason;
  EXPECT_FALSE(taken);
  EXPECT_EQ(readAll(path), "first 0.5");

  // A file, a dangling link and a folder all hold the name.
  fs::create_symlink(dir + "nowhere", dir + "link.pp3d");
  fs::create_directory(dir + "folder.pp3d");
  for (const std::string name : {"chain.pp3d", "link.pp3d", "folder.pp3d"}) {
    SCOPED_TRACE(name);
    taken = false;
    EXPECT_FALSE(kv::createNewFile(dir + name, [](std::ostream& out) { out << "second"; }, taken, &reason));
    EXPECT_TRUE(taken);
  }
  EXPECT_EQ(readAll(path), "first 0.5");
  EXPECT_FALSE(fs::exists(dir + "nowhere"));
  // Only the three entries remain, so refused writes leave no extra files.
  EXPECT_EQ(entries(), (std::vector<std::string>{"chain.pp3d", "folder.pp3d", "link.pp3d"}));
}

TEST_F(NewFile, AFolderThatCannotTakeTheFileIsAFailureNotATakenName) {
  bool taken = true;
  std::string reason;
  // A missing parent folder is a plain failure: taken stays false and the reason is the system's
  // error text.
  EXPECT_FALSE(kv::createNewFile(dir + "no/such/chain.pp3d", [](std::ostream&) {}, taken, &reason));
  EXPECT_FALSE(taken);
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(NewFile, WritersRacingForOneNameLeaveOneWholeFileAndOneWinner) {
  const std::string path = dir + "race.pp3d";
  constexpr int kWriters = 8;
  std::atomic<int> winners{0}, losers{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      bool taken = false;
      const std::string text(100000, static_cast<char>('a' + w));
      // The reason argument is left out here. A loser counts only when it reports the name as
      // taken.
      if (kv::createNewFile(path, [&](std::ostream& out) { out << text; }, taken))
        ++winners;
      else if (taken)
        ++losers;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(losers, kWriters - 1);
  const std::string text = readAll(path);
  ASSERT_EQ(text.size(), 100000u);
  EXPECT_EQ(std::count(text.begin(), text.end(), text[0]), 100000);
  // One entry only: losing writers leave no partial or temporary files.
  EXPECT_EQ(entries(), std::vector<std::string>{"race.pp3d"});
}

TEST_F(NewFile, ChainWriterReportsATakenNameWithoutAMessage) {
  const std::string path = dir + "chain.pp3d";
  std::ofstream(path) << "an earlier chain\n";
  const std::vector<SkeletonPairJoints> chain(2, SkeletonPairJoints(std::vector<Point3>(17, Point3(1, 2, 3)),
                                                                    std::vector<Point3>(17, Point3(4, 5, 6))));
  bool taken = false;
  testing::internal::CaptureStdout();
  // A taken name is reported through taken alone; nothing is printed, and the earlier file is left
  // as it was.
  EXPECT_FALSE(savePP3DAsNewFile(path, chain, taken));
  EXPECT_TRUE(taken);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(readAll(path), "an earlier chain\n");
  ASSERT_TRUE(savePP3DAsNewFile(dir + "other.pp3d", chain, taken));
  std::vector<SkeletonPairJoints> back;
  ASSERT_TRUE(loadPP3D(dir + "other.pp3d", back));
  ASSERT_EQ(back.size(), 2u);
  // 6.0 is z of person B's points, checking that the written chain reads back in order.
  EXPECT_EQ(back[1].second[16].z, 6.0);
}

TEST_F(NewFile, SameFileComparesFilesNotSpellings) {
  std::ofstream(dir + "a.pp2d") << "1\n";
  std::ofstream(dir + "b.pp2d") << "1\n";
  fs::create_hard_link(dir + "a.pp2d", dir + "hard.pp2d");
  fs::create_symlink("a.pp2d", dir + "soft.pp2d");
  fs::create_directory(dir + "sub");
  struct Case { std::string a, b; bool same; };
  // Cases cover dot segments, backslash separators, a hard link, a symbolic link, a different file
  // with equal content and a missing file. A missing path never matches, not even itself.
  const std::vector<Case> cases = {
      {dir + "a.pp2d", dir + "a.pp2d", true},
      {dir + "a.pp2d", dir + "./sub/../a.pp2d", true},
      {dir + "a.pp2d", dir + "sub\\..\\a.pp2d", true},
      {dir + "a.pp2d", dir + "hard.pp2d", true},
      {dir + "soft.pp2d", dir + "a.pp2d", true},
      {dir + "a.pp2d", dir + "b.pp2d", false},  // equal content, another file
      {dir + "a.pp2d", dir + "missing.pp2d", false},
      {dir + "missing.pp2d", dir + "missing.pp2d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(kv::sameFile(c.a, c.b), c.same);
  }
}

}  // namespace
