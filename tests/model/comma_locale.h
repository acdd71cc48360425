// A global C++ locale that writes numbers the way many European locales do:
// "0,5" and "1.234.567". Made from a custom facet, so no system locale has
// to be installed. Writers of data files must not follow it.
#pragma once

#include <locale>
#include <string>

namespace testlocale {

struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Installs the locale for the lifetime of the object.
class CommaLocale {
 public:
  CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaNumbers))) {}
  ~CommaLocale() { std::locale::global(previous_); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

 private:
  std::locale previous_;
};

}  // namespace testlocale
