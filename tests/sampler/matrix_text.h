// Reads a text matrix as the tools write it: one row per line, values
// separated by blanks. `trailingBlanks` tells whether every line ended in one.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<double>> readMatrix(const char* name, bool& trailingBlanks) {
  std::ifstream in(name);
  std::vector<std::vector<double>> rows;
  std::string line;
  trailingBlanks = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.back() != ' ') trailingBlanks = false;
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}
