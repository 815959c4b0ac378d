// The manual pages as a terminal shows them (man -l): examples keep their columns.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/process_run.h"

namespace tarvek {
namespace {

/// The fields of a rendered line that runs of two or more blanks separate, each with the column
/// (in characters) at which it starts.
std::vector<std::pair<std::size_t, std::string>> columns(const std::string& line) {
  std::vector<std::pair<std::size_t, std::string>> fields;
  std::size_t column = 0;
  std::size_t blanks = 2;  // the line's start opens a field, as a gap does
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {  // a UTF-8 continuation byte
      fields.back().second += c;
      continue;
    }
    if (c == ' ') {
      ++blanks;
    } else {
      if (blanks >= 2) {
        fields.emplace_back(column, "");
      } else if (blanks == 1) {
        fields.back().second += ' ';
      }
      fields.back().second += c;
      blanks = 0;
    }
    ++column;
  }
  return fields;
}

TEST(ManPages, ThePelsundGazetteerExampleShowsItsFourColumns) {
  if (!std::filesystem::exists("/usr/bin/man")) GTEST_SKIP() << "man (man-db) is not installed";
  const auto shown = testsupport::runProcess(
      {"/usr/bin/man", "-l", std::string(TARVEK_SOURCE_DIR) + "/man/pelsund.1"}, ".",
      {"PATH=/usr/bin:/bin", "MANWIDTH=80", "LC_ALL=C.UTF-8"});
  ASSERT_EQ(shown.exitStatus, 0) << shown.err;
  std::istringstream lines(shown.out);
  std::string header;
  while (std::getline(lines, header) && header.find("# address") == std::string::npos) {
  }
  std::string example;
  std::getline(lines, example);
  const auto heads = columns(header);
  const auto values = columns(example);
  ASSERT_EQ(heads.size(), 4u) << header;
  ASSERT_EQ(values.size(), 4u) << example;
  const std::vector<std::string> headNames = {"# address", "latitude", "longitude", "accuracy"};
  const std::vector<std::string> valueTexts = {"Marienplatz 8, 80331 M\u00fcnchen", "48.137340",
                                               "11.575980", "9"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(heads[i].second, headNames[i]);
    EXPECT_EQ(values[i].second, valueTexts[i]);
    EXPECT_EQ(heads[i].first, values[i].first) << "column " << i << " is not aligned";
  }
}

}  // namespace
}  // namespace tarvek
