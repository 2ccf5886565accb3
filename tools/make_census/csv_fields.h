// One line of a census catalogue.csv as its fields: split at commas outside
// double quotes, the quotes and a carriage return dropped.
#pragma once

#include <string>
#include <vector>

namespace orvex {

inline std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else if (c != '\r')
      fields.back() += c;
  }
  return fields;
}

}  // namespace orvex
