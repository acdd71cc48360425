// Words of the data files (a seed's data name): a word of the longest
// length allowed, 4096 characters, is read whole, also where it runs across
// the chunks a file is read in; one character more fails the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/number_reader.h"

namespace {

constexpr std::size_t kLongest = 4096;

TEST(NumberReaderWords, LongestWordIsReadOneMoreFails) {
  // A file is read in chunks of 64 KiB: the word starts before the first
  // chunk's end and ends after it.
  const std::string before(65536 - 100, ' ');
  struct Case {
    std::size_t length;
    bool read;
  };
  const Case cases[] = {{1, true}, {kLongest - 1, true}, {kLongest, true}, {kLongest + 1, false}, {3 * kLongest, false}};
  for (const Case& c : cases) {
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::to_string(c.length) + (fromFile ? " from a file" : " in memory"));
      const std::string word(c.length, 'w');
      const std::string text = before + word + "\n1.5\n";
      const std::string path = testing::TempDir() + "number_reader_words.txt";
      NumberReader memory(text);
      NumberReader file;
      if (fromFile) {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_TRUE(file.open(path));
      }
      NumberReader& in = fromFile ? file : memory;
      std::string got = "untouched";
      EXPECT_EQ(in.readWord(got), c.read);
      EXPECT_EQ(in.failed(), !c.read);
      double next = 0.0;
      if (c.read) {
        EXPECT_EQ(got, word);
        EXPECT_TRUE(in.read(next));
        EXPECT_EQ(next, 1.5);
      } else {
        EXPECT_EQ(got, "untouched");
        EXPECT_FALSE(in.read(next));
        // Failed for good: no word either.
        EXPECT_FALSE(in.readWord(got));
        EXPECT_EQ(got, "untouched");
      }
      std::remove(path.c_str());
    }
  }
}

}  // namespace
