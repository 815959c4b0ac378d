#include "address/normalise.h"

#include <gtest/gtest.h>

#include "address/char_folding.h"

namespace pelsund {
namespace {

struct Spelling {
  const char* bytes;
  const char* normalised;
};

TEST(NormaliseAddress, FoldsCaseCharactersPunctuationAndStreetSpellings) {
  const Spelling cases[] = {
      {"Hauptstra\xC3\237e 5", "hauptstrasse 5"},  // UTF-8 sharp s
      {"Hauptstra\341e 5", "hauptstrasse 5"},      // CP437 sharp s
      {"Hauptstr. 5", "hauptstrasse 5"},
      {"HAUPTSTRASSE   5", "hauptstrasse 5"},
      {"Konrad-Adenauer-Str. 1", "konrad adenauer strasse 1"},
      {"Berliner Str.12", "berliner strasse 12"},
      {"Stra\xC3\237e des 17. Juni 135", "strasse des 17 juni 135"},
      {"M\x81nchen", "muenchen"},  // CP437 umlauts
      {"K\x94ln, \216btissinwisch, \x99hringen, \232bach", "koeln aebtissinwisch oehringen uebach"},
      {"K\xC3\xB6ln \xC3\x84rzte \xC3\xBC", "koeln aerzte ue"},  // UTF-8 umlauts
      {"Ko\xCC\x88ln", "koeln"},                                 // decomposed umlaut
      {"\xC3\x8Ele-de-France, \xC5\x81\xC3\263d\xC5\xBA, Ia\xC8\x99i", "ile de france lodz iasi"},
      {"Caf\x82 Cr\x88me", "cafe creme"},  // CP437 accents
      {"  Unter den Linden,\t 10117   Berlin!  ", "unter den linden 10117 berlin"},
      {"a\303b", "a b"},  // not UTF-8: read as CP437, where 0xC3 is a box-drawing symbol
      {"\xD0\x9C\xD0\xB8\xD1\x80!", "mir"},  // other scripts transliterated
      {"\xC3\x98resund, \xC5\x81\xC3\263d\xC5\xBA", "oresund lodz"},    // no decomposition
      {"\xEF\xAC\x81le \xE2\x91\xA0 Stra\xC3\237e", "file 1 strasse"},  // compatibility forms
      {"", ""},
      {" ,;.-/ ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normaliseAddress(c.bytes), c.normalised) << "for \"" << c.bytes << '"';
  }
}

TEST(NormaliseAddress, GivesOneFormForEveryEncodingOfTheSameAddress) {
  const std::string forms[] = {"Gro\xC3\237e Br\xC3\274ckenstra\xC3\237e 3",
                               "Gro\341e Br\201ckenstr. 3", "GROSSE BRUECKENSTRASSE 3",
                               "Grosse  Brueckenstr 3"};
  for (const auto& form : forms) EXPECT_EQ(normaliseAddress(form), normaliseAddress(forms[0]));
}

TEST(LooksLikeUtf8, NeedsWellFormedMultiByteSequences) {
  EXPECT_TRUE(looksLikeUtf8("K\xC3\xB6ln"));
  EXPECT_FALSE(looksLikeUtf8("K\x94ln"));  // CP437
  EXPECT_FALSE(looksLikeUtf8("plain"));
  EXPECT_FALSE(looksLikeUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(looksLikeUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(looksLikeUtf8("K\xC3"));             // cut short
  EXPECT_FALSE(looksLikeUtf8("\xE0\x80\xAF"));      // overlong in three bytes
  EXPECT_FALSE(looksLikeUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_TRUE(looksLikeUtf8("\xF0\x9F\x8F\xA0"));   // four bytes
}

TEST(Utf8Text, ConvertsCodePage437AndKeepsUtf8) {
  EXPECT_EQ(utf8Text("K\x94ln, Gr\x81ngasse"), "K\xC3\xB6ln, Gr\xC3\xBCngasse");
  EXPECT_EQ(utf8Text("K\xC3\xB6ln"), "K\xC3\xB6ln");
  EXPECT_EQ(utf8Text("plain"), "plain");
}

}  // namespace
}  // namespace pelsund
