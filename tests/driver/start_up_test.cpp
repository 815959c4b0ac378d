/*
 * Runs a table of command tails through parseCommandTail and compares the column key, the name key
 * and the length kept for each.
 */
#include "driver/start_up.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

struct TailCase {
  std::string_view tail;
  std::string_view column;
  std::string_view name;
};

TEST(ParseCommandTail, SplitsTheTailIntoColumnAndNameKeys) {
  // The first blank ends the column and the rest is the name. A colon cuts the column short, so
  // STRASSE:ORT gives strasse, but stays in the name, as in b:c.
  const TailCase cases[] = {
      {"ADRESSE", "adresse", ""},
      {"ADRESSE  FIRMA", "adresse", "firma"},
      {"ADR FIRMA NAME", "adr", "firma name"},
      {"STRASSE:ORT FIRMA", "strasse", "firma"},
      {"ADRESSE: FIRMA", "adresse", "firma"},
      {":X", "", ""},
      {"A B:C", "a", "b:c"},
      {"ADRE\216SSE", "adre\216sse", ""},
      {"A\tB", "a\tb", ""},  // a tab is no blank
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(std::string(c.tail));
    const RunSettings settings = parseCommandTail(c.tail);
    EXPECT_EQ(settings.column, c.column);
    EXPECT_EQ(settings.columnLength, static_cast<float>(c.column.size()));
    EXPECT_EQ(settings.name, c.name);
    EXPECT_EQ(settings.nameLength, static_cast<float>(c.name.size()));
  }
}

}  // namespace
}  // namespace tarvek
