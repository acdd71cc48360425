#include "model/number_reader.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <utility>

namespace {

constexpr std::size_t kChunk = 1 << 16;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSign(char c) { return c == '+' || c == '-'; }

// Length of the token at p that extraction of a double takes: the longest
// prefix of the form sign, digits with at most one point, and an exponent
// mark (after a digit only) with its own sign and digits.
std::size_t floatTokenLength(const char* p, const char* end) {
  const char* q = p;
  if (q != end && isSign(*q)) ++q;
  bool mantissa = false, point = false;
  for (; q != end; ++q) {
    if (isDigit(*q)) {
      mantissa = true;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissa && q != end && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q != end && isSign(*q)) ++q;
    while (q != end && isDigit(*q)) ++q;
  }
  return static_cast<std::size_t>(q - p);
}

std::size_t intTokenLength(const char* p, const char* end) {
  const char* q = p;
  if (q != end && isSign(*q)) ++q;
  while (q != end && isDigit(*q)) ++q;
  return static_cast<std::size_t>(q - p);
}

// The bulk of the data files: plain decimals of at most 15 digits without
// an exponent. Their digits as an integer and the power of ten are exact
// doubles, so one correctly rounded division gives the correctly rounded
// value, as every other conversion here does. Returns the end of the number,
// or null (value untouched) when the text at p is not such a number or may
// go on beyond what is held.
const char* readShortDecimal(const char* p, const char* end, double& value) {
  static const double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* q = p;
  const bool negative = q != end && *q == '-';
  if (negative) ++q;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; q != end; ++q) {
    if (isDigit(*q)) {
      if (count == 15) return nullptr;
      digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
      ++count;
      fraction += point;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || q == end || *q == 'e' || *q == 'E') return nullptr;
  const double v = static_cast<double>(digits) / kPowersOfTen[fraction];
  value = negative ? -v : v;
  return q;
}

// What the stream itself does with the characters it took: strtod in the
// "C" locale, refused unless it uses them all and the value is finite.
bool convertAsStream(const char* token, std::size_t length, double& value) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const std::string text(token, length);
  char* end = nullptr;
  const double v = strtod_l(text.c_str(), &end, cLocale);
  if (end == text.c_str() || *end != '\0' || std::isinf(v)) return false;
  value = v;
  return true;
}

// Both conversions round correctly, so they agree wherever the fast one
// answers; out of range, malformed or otherwise, the stream's own way
// decides.
bool convert(const char* token, std::size_t length, double& value) {
  const char* first = token;
  const char* last = token + length;
  if (first != last && *first == '+') ++first;
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, v);
  if (r.ec == std::errc() && r.ptr == last && std::isfinite(v)) {
    value = v;
    return true;
  }
  return convertAsStream(token, length, value);
}

}  // namespace

NumberReader::NumberReader(std::string text) : text_(std::move(text)) {}

NumberReader::~NumberReader() {
  if (file_) std::fclose(file_);
}

bool NumberReader::open(const std::string& path) {
  if (file_) std::fclose(file_);
  text_.clear();
  pos_ = 0;
  line_ = 1;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

bool NumberReader::more() {
  if (!file_) return false;
  text_.erase(0, pos_);
  pos_ = 0;
  const std::size_t held = text_.size();
  text_.resize(held + kChunk);
  const std::size_t got = std::fread(&text_[held], 1, kChunk, file_);
  text_.resize(held + got);
  if (got > 0) return true;
  // The end, or a read error, which a stream treats as the end too.
  std::fclose(file_);
  file_ = nullptr;
  return false;
}

void NumberReader::skipSpace() {
  for (;;) {
    const char* p = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    for (; p != end && isSpace(*p); ++p) line_ += *p == '\n';
    pos_ = static_cast<std::size_t>(p - text_.data());
    if (p != end || !more()) return;
  }
}

std::size_t NumberReader::nextToken(std::size_t (*scan)(const char*, const char*)) {
  skipSpace();
  // A token that runs to the end of what is held may go on in the file.
  for (;;) {
    const char* p = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    const std::size_t length = scan(p, end);
    if (p + length != end || !more()) return length;
  }
}
namespace {

std::size_t wordLength(const char* p, const char* end) {
  const char* q = p;
  while (q != end && !isSpace(*q)) ++q;
  return static_cast<std::size_t>(q - p);
}

}  // namespace

bool NumberReader::readWord(std::string& word) {
  if (failed_) return false;
  skipSpace();
  // A word longer than any name (a device without white space) fails
  // before it fills the memory.
  constexpr std::size_t kLongestWord = 4096;
  std::size_t length = 0;
  for (;;) {
    const char* p = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    length = wordLength(p, end);
    if (length > kLongestWord) return fail();
    if (p + length != end || !more()) break;
  }
  if (length == 0) return fail();
  word.assign(text_, pos_, length);
  pos_ += length;
  return true;
}

bool NumberReader::atEnd() {
  skipSpace();
  return pos_ == text_.size();
}

std::string NumberReader::nextWord() {
  skipSpace();
  // Only what is held already, or one more chunk: a message needs no more.
  if (wordLength(text_.data() + pos_, text_.data() + text_.size()) == text_.size() - pos_) more();
  const std::size_t length = wordLength(text_.data() + pos_, text_.data() + text_.size());
  return text_.substr(pos_, length < 40 ? length : 40);
}

bool NumberReader::fail() {
  failed_ = true;
  return false;
}

bool NumberReader::read(double& value) {
  if (failed_) return false;
  skipSpace();
  // The common case in one pass: a number the conversion takes whole, that
  // ends inside the text held, and that no exponent mark follows (the stream
  // would take "1e" or "1e+" along and fail).
  const char* p = text_.data() + pos_;
  const char* end = text_.data() + text_.size();
  if (const char* q = readShortDecimal(p, end, value)) {
    pos_ += static_cast<std::size_t>(q - p);
    return true;
  }
  if (p != end && (isDigit(*p) || *p == '-' || *p == '.')) {
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, v);
    if (r.ec == std::errc() && r.ptr != end && *r.ptr != 'e' && *r.ptr != 'E' && std::isfinite(v)) {
      pos_ += static_cast<std::size_t>(r.ptr - p);
      value = v;
      return true;
    }
  }
  const std::size_t length = nextToken(floatTokenLength);
  double v = 0.0;
  if (!convert(text_.data() + pos_, length, v)) return fail();
  pos_ += length;
  value = v;
  return true;
}

bool NumberReader::read(int& value) {
  if (failed_) return false;
  const std::size_t length = nextToken(intTokenLength);
  const char* p = text_.data() + pos_;
  const bool negative = length > 0 && p[0] == '-';
  const std::size_t first = length > 0 && isSign(p[0]) ? 1 : 0;
  if (first == length) return fail();
  // Magnitudes are gathered up to one past the int range; more is refused
  // like any count the stream cannot hold.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (std::size_t i = first; i < length; ++i) {
    magnitude = magnitude * 10 + (p[i] - '0');
    if (magnitude > limit) return fail();
  }
  pos_ += length;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}
