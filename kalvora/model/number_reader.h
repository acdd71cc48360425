// Numbers of a text file read the way formatted stream extraction
// (`in >> value`) reads them in the classic "C" locale: the same tokens taken,
// the same refused, the same values to the last bit, at a fraction of the
// cost (the joint-angle tables alone hold close to a million numbers).
//
// Like such a stream the reader skips white space, takes the longest prefix
// that has the form of a number, and fails for good at the first token that
// is none (or at the end of the file): "0x1p3" gives 0 and then fails at
// "x", "inf" and "nan" fail, a double beyond the range of doubles fails and
// one below it becomes zero or a subnormal.
#pragma once

#include <cstdio>
#include <string>

class NumberReader {
 public:
  NumberReader() = default;
  // Reads from text held in memory (the tests' entry point).
  explicit NumberReader(std::string text);
  ~NumberReader();
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;

  // Opens a file; false when it cannot be opened. The file is read in
  // chunks as the numbers are taken, so a device or endless file costs no
  // more than the numbers asked for.
  bool open(const std::string& path);

  // The next number; false (and `value` untouched) once a read has failed.
  bool read(double& value);
  bool read(int& value);

  bool failed() const { return failed_; }

  // The next white-space delimited word, as formatted extraction of a
  // string takes it; false at the end of the text.
  bool readWord(std::string& word);

  // For messages: the line (from 1) that the next unread text lies on, and
  // whether only white space is left (white space is skipped either way).
  // After a failed read they tell where the refused token stands and what
  // it is (`nextWord`, at most 40 characters; "" at the end).
  int line() const { return line_; }
  bool atEnd();
  std::string nextWord();

 private:
  // Appends the next chunk of the file; false at its end.
  bool more();
  void skipSpace();
  // Skips white space and gives the length of the token at `pos_` that
  // `scan` takes, with as much of the file held as the token needs.
  std::size_t nextToken(std::size_t (*scan)(const char*, const char*));
  bool fail();

  std::FILE* file_ = nullptr;
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool failed_ = false;
};
