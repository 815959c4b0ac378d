#include "dossier/key_rules.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

struct KeyCase {
  std::string_view line;
  std::string_view keyText;
  bool carries;
  std::string_view value;  // the value of the line, when it carries the key
};

TEST(KeyRules, KeysAreFoundAtTheStartOfTheTrimmedLineWithOneBlankAfterTheColon) {
  const KeyCase cases[] = {
      {"GEOLAENGE: 13.4", "geolaenge: ", true, "13.4"},
      {"GeoLaenge: 13.4", "geolaenge: ", true, "13.4"},
      {"geolaenge: 13.4", "geolaenge: ", true, "13.4"},
      {"GeoLaenge:   13.4", "geolaenge: ", true, "  13.4"},
      {"Adresse: Hauptstr. 1: Hinterhaus", "adresse: ", true, "Hauptstr. 1: Hinterhaus"},
      {"Adresse :Hauptstr. 1", "adresse: ", false, ""},
      {"Adresse:", "adresse: ", false, ""},  // a key line without a value
      {"Adresse:x", "adresse: ", false, ""},
      {"xAdresse: Markt 1", "adresse: ", false, ""},
      {"Stra\216e: Markt 1", "stra\216e: ", true, "Markt 1"},  // bytes above 0x7F as they are
      {"Stra\204e: Markt 1", "stra\216e: ", false, ""},        // no folding beyond A to Z
      {"@X: v", "`x: ", false, ""},                            // only letters meet their capitals
      {"[a: v", "{a: ", false, ""},
      {"GeoLaenge@[: 1", "geolaenge`{: ", false, ""},
      {": Markt 1", ": ", true, "Markt 1"},  // the empty column
      {"a: b: c", "a: b: ", true, "b: c"},   // a key holding ": " takes the first ": "
      {"a: b", "a: b: ", false, ""},
      {"A: x", "a: ", true, "x"},  // lines and keys shorter than a word
      {"B: x", "a: ", false, ""},
      // Keys of 8 bytes and more are compared a word at a time: a difference in any byte counts.
      {"NAME12: x", "name12: ", true, "x"},
      {"NAME13: x", "name12: ", false, ""},
      {"Firmenname: x", "firmenname: ", true, "x"},
      {"Firmennamx: x", "firmenname: ", false, ""},
      {"Girmenname: x", "firmenname: ", false, ""},
      {"GEOGENAUIGKEIT: 9", "geogenauigkeit: ", true, "9"},
      {"GeoGenauigkeiT: 9", "geogenauigkeit: ", true, "9"},
      {"GeoGenauigkeix: 9", "geogenauigkeit: ", false, ""},
      {"GeoGenauigkeit: 9", "geogenauigkeiten: ", false, ""},
      {"Adresse: Markt 1", "", false, ""},  // the empty key text is carried by none
      {"", "", false, ""},
      {"Ad: resse: Markt 1", "adresse: ", false, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + std::string(c.keyText));
    const KeyText key(c.keyText);
    const KeyedLine line(c.line);
    EXPECT_EQ(key.carriedBy(line), c.carries);
    if (c.carries) {
      EXPECT_EQ(key.valueOf(line), c.value);
    }
  }
}

TEST(KeyRules, TheFirstColonBlankIsFoundWhereverItStands) {
  EXPECT_EQ(firstColonBlank(""), std::string_view::npos);
  EXPECT_EQ(firstColonBlank(":"), std::string_view::npos);
  EXPECT_EQ(firstColonBlank(": "), 0u);
  EXPECT_EQ(firstColonBlank("a:b:c: d: "), 5u);
  for (std::size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    std::string text = std::string(at, 'x') + ":x: ";
    text[at / 2] = ':';  // a colon without a blank before it changes nothing
    EXPECT_EQ(firstColonBlank(text), at + 2);
    EXPECT_EQ(firstColonBlank(text + "y: z"), at + 2);
    EXPECT_EQ(firstColonBlank(text.substr(0, at + 3)), std::string_view::npos);
  }
}

TEST(KeyRules, TheKeyTextsComeFromTheRunsKeys) {
  const RecordKeys keys("adresse", "firma name");
  EXPECT_EQ(keys.address, "adresse: ");
  EXPECT_EQ(keys.geocodedAddress, "geoadresse: ");
  EXPECT_EQ(keys.description, "firma name: ");

  EXPECT_EQ(RecordKeys("adresse", "").description, "");
}

}  // namespace
}  // namespace tarvek
