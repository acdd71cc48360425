// The data files' number reader against its oracle, formatted extraction
// from a standard stream in the classic locale: the same numbers taken, to
// the last bit, and the same point where reading fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/number_reader.h"

namespace {

std::uint64_t bitsOf(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// What a stream gives, number after number, until its first failure: the
// bit patterns of the values taken. Ints are read where `kinds` says 'i'
// (the rest of the text is read as doubles).
std::vector<std::uint64_t> streamReads(std::istream& in, const std::string& kinds = "") {
  in.imbue(std::locale::classic());
  std::vector<std::uint64_t> out;
  for (std::size_t k = 0;; ++k) {
    if (k < kinds.size() && kinds[k] == 'i') {
      int v = 0;
      if (!(in >> v)) break;
      out.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    } else {
      double v = 0.0;
      if (!(in >> v)) break;
      out.push_back(bitsOf(v));
    }
  }
  return out;
}

// Every number takes at least one character: a reader that goes on taking
// numbers past `limit` never fails, and the test stops it there.
std::vector<std::uint64_t> readerReads(NumberReader& in, std::size_t limit,
                                       const std::string& kinds = "") {
  std::vector<std::uint64_t> out;
  for (std::size_t k = 0; k <= limit; ++k) {
    if (k < kinds.size() && kinds[k] == 'i') {
      int v = 0;
      if (!in.read(v)) break;
      out.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    } else {
      double v = 0.0;
      if (!in.read(v)) break;
      out.push_back(bitsOf(v));
    }
  }
  EXPECT_TRUE(in.failed());
  return out;
}

void expectSameAsStream(const std::string& text, const std::string& kinds = "") {
  std::istringstream stream(text);
  NumberReader reader(text);
  EXPECT_EQ(readerReads(reader, text.size(), kinds), streamReads(stream, kinds)) << "text: \"" << text << "\"";
}

}  // namespace

// Signs, points, exponents, the ends of the double range (overflow fails,
// underflow gives zero or a subnormal), and what a stream never takes as a
// number: hexadecimal (its "0" is taken), infinities, NaN, commas.
TEST(NumberReader, TakesAndRefusesWhatAStreamDoes) {
  const char* const cases[] = {
      "0", "-0", "+0", "00012", "-000.5", "+.5", "-.5e-3", "5.", ".", "-", "+", "+-1", "--1",
      "1e", "1e+", "1E-", "1e5", "1E+05", "2.5e-3", "1e5e3", "1e5.3", "1.2.3", ".e5", "e5",
      "0.1 0.2 0.30000000000000004", "123456789012345678901234567890",
      "0.000000000000000000000000000000000000000000000000001",
      "1.7976931348623157e308", "1.7976931348623159e308", "1e309", "-1e309", "1e400", "-1e400",
      "2.2250738585072014e-308", "2.2250738585072011e-308", "4.9406564584124654e-324",
      "2.4703282292062328e-324", "2.4703282292062327e-324", "2.4703282292062329e-324",
      "1e-324", "-1e-400", "1e-99999999999", "1e99999999999",
      "9007199254740993", "9007199254740992.5000000000000000001", "0.155464 -0.130805",
      "123456789012345", "1234567890123456", "-0.123456789012345", "0.1234567890123456",
      "000000000000000000001", "999999999999999.9", "-0.000000000000001",
      "0x10", "0x1p3", "-0x1", "inf", "-inf", "INF", "nan", "NaN", "-nan(123)", "infinity",
      "1,5", "1 ,5", "\t\n\v\f\r 7 \r\n", "", "   ", "3 4 x 5", "1\0 2", "-1.5 -1.50001 -2"};
  for (const char* text : cases) expectSameAsStream(text);
  expectSameAsStream(std::string("1\0 2", 4));
}

// Counts: signs, leading zeros, the int range and what follows the digits.
TEST(NumberReader, CountsAreTakenAsAStreamTakesAnInt) {
  const char* const cases[] = {"0 1.5", "-0 1", "+7 1", "007 1", "2147483647 1", "-2147483648 1",
                               "2147483648 1", "-2147483649 1", "99999999999999999999 1",
                               "5.5", "5e3", "- 5", "+", "x", "", "0x12", "12abc"};
  for (const char* text : cases) expectSameAsStream(text, "i");
}

// Numbers written every way the writers and other tools write them, and
// random digit strings: the values agree to the last bit.
TEST(NumberReader, RandomNumbersReadToTheSameBits) {
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-330, 310);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 40);
  std::ostringstream text;
  text.imbue(std::locale::classic());
  char buffer[64];
  for (int i = 0; i < 20000; ++i) {
    const double v = unit(random) * std::pow(10.0, exponent(random));
    const char* formats[] = {"%.17g", "%.6g", "%.3e", "%.20f"};
    std::snprintf(buffer, sizeof buffer, formats[i % 4], v);
    text << buffer << (i % 3 ? ' ' : '\n');
    // Plain decimals of up to 16 digits, around the one-division limit.
    std::snprintf(buffer, sizeof buffer, "%.*f", i % 12, unit(random) * std::pow(10.0, i % 8));
    text << buffer << ' ';
    std::string digits;
    for (int k = length(random); k > 0; --k) digits += char('0' + digit(random));
    text << digits.substr(0, 1 + i % 16) << ' ' << (i % 2 ? "-" : "") << "0." << digits << ' ';
    text << digits << '.' << digits << "e" << exponent(random) << '\n';
  }
  expectSameAsStream(text.str());
}

// A file is read in chunks: tokens cut by a chunk border, a token longer
// than a chunk and a file that ends inside a number read as from a stream.
TEST(NumberReader, FilesReadAcrossChunkBorders) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ".0625e-" + std::to_string(i % 30) + "\n";
  text += std::string(70000, '0') + "1.5 -";
  text += std::string(70000, '9');
  const std::string path = testing::TempDir() + "number_reader_chunks.txt";
  std::ofstream(path, std::ios::binary) << text;

  NumberReader reader;
  ASSERT_TRUE(reader.open(path));
  std::ifstream stream(path);
  EXPECT_EQ(readerReads(reader, text.size()), streamReads(stream));
  std::remove(path.c_str());

  NumberReader missing;
  EXPECT_FALSE(missing.open(testing::TempDir() + "number_reader_no_such_file.txt"));
}

// Plain decimals of 15, 16 and 17 digits with the point anywhere: up to 15
// digits one division is exact enough, beyond it is not ("94.99935341904599"
// through one division reads 94.999353419046003), so the longer ones must
// take the correctly rounding path.
TEST(NumberReader, DecimalsAroundTheOneDivisionLimitRoundCorrectly) {
  double v = 0.0;
  NumberReader known("94.99935341904599");
  ASSERT_TRUE(known.read(v));
  EXPECT_EQ(bitsOf(v), bitsOf(94.999353419045988));

  std::mt19937_64 random(20261213);
  std::uniform_int_distribution<int> digit(0, 9), lead(1, 9);
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    const int count = 15 + i % 3;
    std::string digits(1, char('0' + lead(random)));
    while (int(digits.size()) < count) digits += char('0' + digit(random));
    const int point = (i / 3) % (count + 1);  // 0: ".ddd", count: "ddd." (no fraction)
    if (i % 7 == 0) text += '-';
    text += digits.substr(0, point) + "." + digits.substr(point) + (i % 5 ? ' ' : '\n');
  }
  expectSameAsStream(text);
}
