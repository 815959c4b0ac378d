// Country names as addresses and servers write them, in the languages users write and in each
// country's own.
#include "address/country_names.h"

#include <gtest/gtest.h>

#include "address/address_query.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

TEST(CountryNames, KnowsEveryCountryInTheUsersLanguagesAndItsOwn) {
  const struct {
    const char* name;  // UTF-8, as written
    const char* code;  // "" for none
  } cases[] = {
      {"Jamaica", "JM"},
      {"Jamaika", "JM"},
      {"Kanada", "CA"},
      {"Vereinigte Staaten", "US"},
      {"United States of America", "US"},
      {"USA", "US"},
      {"UK", "GB"},
      {"Royaume-Uni", "GB"},
      {"Regno Unito", "GB"},
      {"Verenigd Koninkrijk", "GB"},
      {"Reino Unido", "GB"},
      {"Deutschland", "DE"},
      {"\xC3\x96sterreich", "AT"},
      {"F\xC3\xBCrstentum Liechtenstein", "LI"},
      {"Principality of Liechtenstein", "LI"},
      {"Svizzera", "CH"},
      {"Slovensko", "SK"},
      {"Polska", "PL"},
      {"Magyarorsz\xC3\xA1g", "HU"},
      {"\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F", "RU"},
      {"C\xC3\xB4te d\xE2\x80\x99Ivoire", "CI"},
      // Not countries; two letters that are the short form only in another language.
      {"England", ""},
      {"Vaduz", ""},
      {"RU", ""},
      {"VS", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(countryOfName(normaliseAddress(c.name)), c.code) << c.name;
  }
}

TEST(CountryNames, ARegionEndingInACountrysNameDoesNotNameTheCountry) {
  const struct {
    const char* address;
    const char* country;
  } cases[] = {
      {"100 Main St, Trenton, New Jersey", ""},
      {"Plaza 1, Santa Fe, New Mexico", ""},
      {"1 Main St, Providence, Rhode Island", ""},
      {"Feldkircher Strasse 12, Schaan Liechtenstein", "LI"},
      {"Bahnhofstrasse 1, 8001 Z\xC3\xBCrich Schweiz", "CH"},
      {"Rue de Rivoli 5, Paris, France", "FR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAddressQuery(c.address).countryCode, c.country) << c.address;
  }
}

}  // namespace
}  // namespace pelsund
