/*
 * Checks how commandTail makes one text of the arguments: it joins them with blanks, drops leading
 * blanks but not tabs, raises a to z, and ends the text at a CR or NUL.
 */
#include "driver/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

TEST(CommandTail, JoinsArgumentsSkipsLeadingBlanksAndRaisesOnlyAToZ) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
  };
  // The explicit length 5 keeps the bytes after the NUL in the argument.
  const Case cases[] = {
      {{}, ""},
      {{"adresse"}, "ADRESSE"},
      {{"  adresse name  "}, "ADRESSE NAME  "},
      {{"adresse", "firma", "name"}, "ADRESSE FIRMA NAME"},
      {{"", "", "adresse"}, "ADRESSE"},
      {{"\tstra\341e", "caf\x82", "\x84rger"}, "\tSTRA\341E CAF\x82 \x84RGER"},
      {{"Ort:Zeile1"}, "ORT:ZEILE1"},
      {{"adr\rest", "more"}, "ADR"},
      {{"adr", std::string("na\0me", 5)}, "ADR NA"},
      {{std::string(200, 'x')}, std::string(200, 'X')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commandTail(c.arguments), c.tail);
  }
}

}  // namespace
}  // namespace tarvek
