#include "address/address_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address/char_folding.h"
#include "address/keys.h"
#include "address/normalise.h"
#include "data_error.h"
#include "protocol/request.h"

namespace pelsund {
namespace {

TEST(AddressQuery, ReadsTheFormsOfAnAddressBook) {
  const struct {
    const char* address;
    const char* street;  // of the first reading
    const char* number;
    const char* postcode;
    const char* town;  // the likeliest
    const char* country;
  } cases[] = {
      {"Städtle 43, 9490 Vaduz", "staedtle", "43", "9490", "vaduz", ""},
      {"Staedtle 43 9490 Vaduz", "staedtle", "43", "9490", "vaduz", ""},
      {"9490 Vaduz, Städtle 43", "staedtle", "43", "9490", "vaduz", ""},
      {"Vaduz, Städtle 43", "staedtle", "43", "", "vaduz", ""},
      {"FL-9490 Vaduz, Städtle 43", "staedtle", "43", "9490", "vaduz", "LI"},
      {"Hauptstr. 12 a, D-79098 Freiburg, Deutschland", "hauptstrasse", "12a", "79098", "freiburg",
       "DE"},
      {"Feldkircher Straße 12-14, Schaan Liechtenstein", "feldkircherstrasse", "12-14", "",
       "schaan", "LI"},
      {"Ringstrasse 12/1, 1010 Wien, Österreich", "ringstrasse", "12/1", "1010", "wien", "AT"},
      {"Landstrasse 1234", "landstrasse", "1234", "", "", ""},
      {"Landstrasse, 9494 Schaan", "landstrasse", "", "9494", "schaan", ""},
      {"9494 Schaan", "", "", "9494", "schaan", ""},
      {"Schaan", "", "", "", "schaan", ""},
      // The number first, US forms, prefixes and country names of other languages.
      {"201 Greencrest Ln, Prattville, AL 36067", "greencrestlane", "201", "36067", "prattville",
       "US"},
      {"1234 N Main St, Prattville, AL 36067-1234", "northmainstreet", "1234", "36067",
       "prattville", "US"},
      {"100 N Main St, Prattville", "northmainstreet", "100", "", "prattville", ""},
      {"36067-1111, us", "", "", "36067", "", "US"},
      {"19 Am schrägen Weg, Vaduz, 9490", "amschraegenweg", "19", "9490", "vaduz", ""},
      {"AT-6800 Feldkirch", "", "", "6800", "feldkirch", "AT"},
      {"Marktgasse 1, A 6800 Feldkirch", "marktgasse", "1", "6800", "feldkirch", "AT"},
      {"Städtle 36, Principauté du Liechtenstein", "staedtle", "36", "", "", "LI"},
      {"Städtle 36, Vaduz, Svizzera", "staedtle", "36", "", "vaduz", "CH"},
      {"Hauptstr 1, Freiburg, DE 79098", "hauptstrasse", "1", "79098", "freiburg", "DE"},
      // Glued and shortened words, quotes.
      {"Städtle36, 9490Vaduz", "staedtle", "36", "9490", "vaduz", ""},
      {"Aeulestr.30", "aeulestrasse", "30", "", "", ""},
      {"St. Markusgasse 5, Vaduz", "sanktmarkusgasse", "5", "", "vaduz", ""},
      {"\"Städtle 36\",\"Vaduz\",\"9491\"", "staedtle", "36", "9491", "vaduz", ""},
      // Numbers as the extracts tag them, entrances and ranges included.
      {"Ottogasse 10a-d, 91207 Lauf a.d.Pegnitz", "ottogasse", "10a-d", "91207", "lauf a d pegnitz",
       ""},
      {"Ottogasse 10a/b, 91207 Lauf", "ottogasse", "10a/b", "91207", "lauf", ""},
      {"Ottogasse 10 a-d, 91207 Lauf", "ottogasse", "10a-d", "91207", "lauf", ""},
      {"Hohensteinstraße 36 a-b, Krems", "hohensteinstrasse", "36a-b", "", "krems", ""},
      {"Eddmund-Hofbauer-Straaße 8, A-3500 Krems", "eddmundhofbauerstraasse", "8", "3500", "krems",
       "AT"},
      {"D-95463 Bindlach, Pentstraßa 3", "pentstrassa", "3", "95463", "bindlach", "DE"},
      // A prefix says the country only with as many digits as its postcodes have.
      {"Hauptstr. 1, D-9490 Vaduz", "hauptstrasse", "1", "9490", "vaduz", ""},
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    EXPECT_EQ(query.readings.empty() ? "" : query.readings.front().street, c.street) << c.address;
    EXPECT_EQ(query.houseNumber, c.number) << c.address;
    EXPECT_EQ(query.postcode, c.postcode) << c.address;
    EXPECT_EQ(query.towns.empty() ? "" : query.towns.front(), c.town) << c.address;
    EXPECT_EQ(query.countryCode, c.country) << c.address;
  }
}

// Each token as the original writes it, what it is read as, and its text.
std::vector<std::string> tokensOf(const AddressQuery& query) {
  static constexpr const char* kinds[] = {"word",    "number", "postcode", "postcode country",
                                          "country", "filler"};
  std::vector<std::string> out;
  for (const QueryToken& token : query.tokens) {
    out.push_back(query.raw.substr(token.begin, token.end - token.begin) + " " +
                  kinds[static_cast<int>(token.kind)] + " " + token.text + " " +
                  std::to_string(token.part));
  }
  return out;
}

TEST(AddressQuery, KeepsEachTokensPlaceInTheOriginalAndWhatItIs) {
  const struct {
    const char* address;
    std::vector<std::string> tokens;  // original, kind, text, part
  } cases[] = {
      {"FL-9490 Vaduz Städtle 36, Fürstentum Liechtenstein",
       {"FL-9490 postcode 9490 0", "Vaduz word vaduz 0", "Städtle word staedtle 0",
        "36 number 36 0", "Fürstentum country fuerstentum 1",
        "Liechtenstein country liechtenstein 1"}},
      {"Städtle36, 9490Vaduz",
       {"Städtle word staedtle 0", "36 number 36 0", "9490 postcode 9490 1", "Vaduz word vaduz 1"}},
      {"Ottogasse 10 a-d; A 3500 Krems",
       {"Ottogasse word ottogasse 0", "10 a-d number 10a-d 0", "A postcode country a 1",
        "3500 postcode 3500 1", "Krems word krems 1"}},
      {"Hauptstr. Nr. 12 a, Prattville, AL 36067-1234",
       {"Hauptstr word hauptstrasse 0", "Nr filler nr 0", "12 a number 12a 0",
        "Prattville word prattville 1", "AL postcode country al 2", "36067-1234 postcode 36067 2"}},
      // CP437: one byte for each character.
      {"Br\x81"
       "ckenstr. 3, M\x81"
       "nchen",
       {"Br\x81"
        "ckenstr word brueckenstrasse 0",
        "3 number 3 0",
        "M\x81"
        "nchen word muenchen 1"}},
      // Other scripts: a word's letters transliterated together.
      {"\xD0\xA2\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F 1, "
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       {"\xD0\xA2\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F word tverskaa 0",
        "1 number 1 0", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 word moskva 1"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tokensOf(parseAddressQuery(c.address)), c.tokens) << c.address;
}

TEST(AddressQuery, TellsStreetWordsTypesAndDirections) {
  const AddressQuery query = parseAddressQuery("201 N Greencrest Ln NE, Am Mühlweg, Vaduz");
  std::vector<std::pair<std::string, StreetWordKind>> words;
  for (const QueryToken& token : query.tokens) {
    if (token.kind == TokenKind::word) words.emplace_back(token.text, token.streetWord);
  }
  using enum StreetWordKind;
  EXPECT_EQ(words, (std::vector<std::pair<std::string, StreetWordKind>>{{"n", direction},
                                                                        {"greencrest", none},
                                                                        {"ln", streetType},
                                                                        {"ne", direction},
                                                                        {"am", none},
                                                                        {"muehlweg", german},
                                                                        {"vaduz", none}}));
}

TEST(AddressQuery, NormalisesTheWholeAddressAsTheIndexDoes) {
  for (const char* address : {"FL-9490 Vaduz Städtle 36, Fürstentum Liechtenstein",
                              "Ottogasse 10a-d, 91207 Lauf a.d.Pegnitz",
                              "Br\x81"
                              "ckenstr. 3, M\x81"
                              "nchen",
                              "Hauptstr. Nr. 12 a, Prattville, AL 36067-1234"}) {
    const AddressQuery query = parseAddressQuery(address);
    EXPECT_EQ(query.normalised, normaliseAddress(address)) << address;
    EXPECT_EQ(query.utf8, utf8Text(address)) << address;
  }
}

TEST(AddressQuery, GivesTheWorldsTownsAndCountriesTheirPhrases) {
  const AddressQuery query =
      parseAddressQuery("Marktgasse 1, A-6800 Feldkirch Altstadt, Österreich");
  EXPECT_EQ(query.townPhrases, (std::vector<std::string>{"feldkirch altstadt", "feldkirch"}));
  EXPECT_EQ(query.countries, std::vector<std::string>{"AT"});
  EXPECT_EQ(query.countryPhrases, (std::vector<std::string>{"oesterreich", "altstadt oesterreich",
                                                            "feldkirch altstadt oesterreich"}));
  // The street is no town when a town is named ("Heinersgrund" is also a hamlet), but may
  // hold one when none is.
  EXPECT_EQ(parseAddressQuery("Heinersgrund 12, 77203 Salbeiingen").townPhrases,
            std::vector<std::string>{"salbeiingen"});
  EXPECT_EQ(parseAddressQuery("Vaduz Städtle 43").townPhrases,
            (std::vector<std::string>{"vaduz staedtle", "staedtle", "vaduz"}));
  // "Rothenburg ob der Tauber" is one town, not "ob".
  EXPECT_EQ(parseAddressQuery("91541 Rothenburg ob der Tauber").townPhrases.back(), "rothenburg");
}

TEST(AddressQuery, RanksTheReadingsByTheirPenalty) {
  const AddressQuery query = parseAddressQuery("Vaduz Bahng. 4");
  std::vector<std::pair<std::string, int>> readings;
  for (const StreetReading& reading : query.readings) {
    readings.emplace_back(reading.street, reading.penalty);
  }
  EXPECT_EQ(readings, (std::vector<std::pair<std::string, int>>{{"vaduzbahng", 0},
                                                                {"vaduzbahngasse", 1},
                                                                {"vaduzbahngass", 1},
                                                                {"bahng", 2},
                                                                {"bahngasse", 3},
                                                                {"bahngass", 3}}));
  ASSERT_EQ(query.readings[3].streetTokens.size(), 1u);
  EXPECT_EQ(query.tokens[query.readings[3].streetTokens[0]].text, "bahng");
}

TEST(AddressQuery, RefusesAnAddressOverItsLengthAndStaysLinearBelowIt) {
  EXPECT_THROW(parseAddressQuery(std::string(maxAddressBytes + 1, 'a')), DataError);
  // Words of two letters, all different, up to the longest address: what the analysis keeps
  // grows with their number, not with a power of it.
  std::string address;
  for (char a = 'a'; a <= 'z' && address.size() + 3 <= maxAddressBytes; ++a) {
    for (char b = 'a'; b <= 'z' && address.size() + 3 <= maxAddressBytes; ++b) {
      address += {a, b, ' '};
    }
  }
  const AddressQuery query = parseAddressQuery(address);
  std::size_t bytes = 0;
  for (const std::string& phrase : query.townPhrases) bytes += phrase.size();
  for (const std::string& phrase : query.towns) bytes += phrase.size();
  for (const StreetReading& reading : query.readings) {
    bytes += reading.street.size();
    for (const std::string& town : reading.towns) bytes += town.size();
  }
  EXPECT_LT(bytes, 64 * maxAddressBytes);
}

TEST(AddressQuery, OffersTheTownInFrontOfTheStreetWhenNothingElseNamesIt) {
  const AddressQuery query = parseAddressQuery("Vaduz Städtle 43");
  ASSERT_EQ(query.readings.size(), 2u);
  EXPECT_EQ(query.readings[0].street, "vaduzstaedtle");
  EXPECT_EQ(query.readings[1].street, "staedtle");
  EXPECT_EQ(query.readings[1].towns, std::vector<std::string>{"vaduz"});
}

TEST(AddressQuery, SpellsOutAShortenedWordOnlyAfterTheStreetAsWritten) {
  const AddressQuery query = parseAddressQuery("Bahng. 4, Vaduz");
  std::vector<std::string> streets;
  for (const StreetReading& reading : query.readings) streets.push_back(reading.street);
  EXPECT_EQ(streets, (std::vector<std::string>{"bahng", "bahngasse", "bahngass"}));
  EXPECT_EQ(parseAddressQuery("Am Weg. 4, Vaduz").readings.front().street, "amweg");
}

TEST(Keys, StreetKeysMeetInTheLongSpelling) {
  const struct {
    const char* a;
    const char* b;
  } same[] = {
      {"Greencrest Ln", "Greencrest Lane"},       {"N Main St", "North Main Street"},
      {"Main St NE", "Main Street Northeast"},    {"St. Markusgasse", "Sankt Markusgasse"},
      {"Zum St. Johanner", "Zum Sankt Johanner"}, {"St. Luzi-Strasse", "Sankt Luzistrasse"},
  };
  for (const auto& c : same) EXPECT_EQ(streetKey(c.a), streetKey(c.b)) << c.a;
  // A single word is a name, not a type or a direction.
  EXPECT_EQ(streetKey("St."), "st");
  EXPECT_EQ(streetKey("Nord"), "nord");
}

TEST(Keys, TownKeysMeetWhetherTheQualifierIsWrittenOutOrShortened) {
  const struct {
    const char* a;
    const char* b;
  } same[] = {
      {"Lauf an der Pegnitz", "Lauf a.d.Pegnitz"},
      {"Lauf an der Pegnitz", "Lauf a. d. Pegnitz"},
      {"Weil am Rhein", "Weil a. Rhein"},
      {"Freiburg im Breisgau", "Freiburg i. Breisgau"},
      {"Neumarkt in der Oberpfalz", "Neumarkt i.d. Oberpfalz"},
      {"Rothenburg ob der Tauber", "Rothenburg o.d. Tauber"},
      {"Neustadt bei Coburg", "Neustadt b. Coburg"},
      {"St. Pölten", "Sankt Pölten"},
      {"St. Johann im Pongau", "Sankt Johann i. Pongau"},
      {"Bad St. Leonhard", "Bad Sankt Leonhard"},
  };
  for (const auto& c : same) EXPECT_EQ(placeKey(c.a), placeKey(c.b)) << c.a;
  // The words begin or end a name of their own, and rivers stay apart.
  EXPECT_EQ(placeKey("Am Mellensee"), "am mellensee");
  EXPECT_EQ(placeKey("Hof am"), "hof am");
  EXPECT_EQ(placeKey("Der Bach"), "der bach");
  EXPECT_EQ(placeKey("Am St."), "am st");
  EXPECT_NE(placeKey("Frankfurt am Main"), placeKey("Frankfurt an der Oder"));
  // The query's town phrases take the same key as the index's towns.
  EXPECT_EQ(parseAddressQuery("Ottogasse 10, Lauf an der Pegnitz").readings.front().towns,
            std::vector<std::string>{"lauf a d pegnitz"});
}

TEST(Keys, EditsCountAMistypedUmlautAsOne) {
  const struct {
    const char* a;
    const char* b;
    std::size_t edits;  // at most 2; 3 for more
  } cases[] = {
      {"hauptstrasse", "hauptstrasse", 0}, {"hauptstrasse", "haupstrasse", 1},
      {"hauptstrasse", "huaptstrasse", 1}, {"hauptstrasse", "hauptstrassee", 1},
      {"hauptstrasse", "hapstrasse", 2},   {"hauptstrasse", "hpatsrtasse", 3},
      {"muehleweg", "mihleweg", 1},  // "Mihleweg" for "Mühleweg"
      {"muehleweg", "mhleweg", 1},         {"muehleweg", "muhleweg", 1},
      {"staedtle", "stoedtle", 1},         {"muehleweg", "mihlewek", 2},
      {"bachweg", "dachwerg", 2},          {"bachweg", "schlossweg", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editsApart(c.a, c.b, 2), c.edits) << c.a << " " << c.b;
    EXPECT_EQ(editsApart(c.b, c.a, 2), c.edits) << c.b << " " << c.a;
  }
  EXPECT_EQ(houseNumberKeys("12 A;14"), (std::vector<std::string>{"12a", "14"}));
  EXPECT_EQ(postcodeKey("LI-9496"), "9496");
}

// The whole table of edits, without the band and the early end that editsApart takes.
std::size_t editsByWholeTable(std::string_view a, std::string_view b) {
  const auto umlautEndsAt = [](std::string_view s, std::size_t end) {
    return end >= 2 && s[end - 1] == 'e' &&
           (s[end - 2] == 'a' || s[end - 2] == 'o' || s[end - 2] == 'u');
  };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t best = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, d[i - 2][j - 2] + 1);
      }
      if (umlautEndsAt(a, i)) best = std::min({best, d[i - 2][j - 1] + 1, d[i - 2][j] + 1});
      if (umlautEndsAt(b, j)) best = std::min({best, d[i - 1][j - 2] + 1, d[i][j - 2] + 1});
      d[i][j] = best;
    }
  }
  return d[a.size()][b.size()];
}

TEST(Keys, EditsAgreeWithTheWholeTableForEveryBound) {
  // Town and street keys of the same shape, with umlauts written out, swapped neighbours and
  // letters added or dropped at either end.
  const std::vector<std::string> words = {"",
                                          "e",
                                          "ue",
                                          "mueller",
                                          "muller",
                                          "miller",
                                          "mueler",
                                          "umeller",
                                          "badohalingen",
                                          "badohalinge",
                                          "badoalingen",
                                          "balingen",
                                          "ralingen",
                                          "kabelingen",
                                          "saarbruecken",
                                          "saarbrucken",
                                          "sarbruecken",
                                          "haupstrasse",
                                          "hauptstrasse",
                                          "huaptstrasse",
                                          "aeoeue",
                                          "aou",
                                          "eaoue"};
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      const std::size_t whole = editsByWholeTable(a, b);
      for (std::size_t most = 0; most <= 3; ++most) {
        EXPECT_EQ(editsApart(a, b, most), std::min(whole, most + 1))
            << '"' << a << "\" \"" << b << "\" at most " << most;
      }
    }
  }
}

}  // namespace
}  // namespace pelsund
