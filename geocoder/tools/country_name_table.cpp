// Writes the table of country names that pelsund reads addresses and server answers with, at
// build time, from ICU's locale data (the names of every country in German, English, French,
// Italian, Spanish and Dutch and in each country's own official languages, with their short
// and variant forms) and from iso-codes (the names, official names and common names, in
// English and in the same languages from its translations). Each name is normalised as
// addresses are; a name that two countries share is left out.
//
// Beside them, the names of the regions (iso-codes' ISO 3166-2) whose last words are a country's
// name, as "New Jersey": there those words do not name the country.
//
// usage: country_name_table ISO_3166_JSON ISO_3166_2_JSON LOCALE_DIR OUTPUT
#include <unicode/udata.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "address/country_names.h"
#include "address/normalise.h"

namespace {

// The languages that the users write addresses in.
const std::vector<std::string> userLanguages{"de", "en", "fr", "it", "es", "nl"};

std::string utf8(const UChar* text, int32_t length) {
  std::string out(static_cast<std::size_t>(length) * 4 + 1, '\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// The official languages of each territory, by CLDR's territory information.
std::map<std::string, std::vector<std::string>> officialLanguages() {
  std::map<std::string, std::vector<std::string>> languages;
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* supplemental = ures_openDirect(nullptr, "supplementalData", &status);
  UResourceBundle* territories = ures_getByKey(supplemental, "territoryInfo", nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU lacks its territory information");
  while (ures_hasNext(territories)) {
    UResourceBundle* territory = ures_getNextResource(territories, nullptr, &status);
    const std::string region = ures_getKey(territory);
    while (ures_hasNext(territory)) {
      UResourceBundle* language = ures_getNextResource(territory, nullptr, &status);
      UErrorCode found = U_ZERO_ERROR;
      int32_t length = 0;
      const UChar* official = ures_getStringByKey(language, "officialStatus", &length, &found);
      if (U_SUCCESS(found) && ures_getType(language) == URES_TABLE) {
        const std::string value = utf8(official, length);
        if (value == "official" || value == "de_facto_official") {
          languages[region].push_back(ures_getKey(language));
        }
      }
      ures_close(language);
    }
    ures_close(territory);
  }
  ures_close(territories);
  ures_close(supplemental);
  return languages;
}

// The short and variant names ("UK", "Czech Republic") of a language's region bundle.
void addAlternates(const std::string& language, const std::set<std::string>& regions,
                   std::multimap<std::string, std::string>& names) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle =
      ures_open(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "region", language.c_str(), &status);
  if (U_FAILURE(status)) return;
  for (const char* table : {"Countries%short", "Countries%variant"}) {
    UErrorCode found = U_ZERO_ERROR;
    UResourceBundle* alternates = ures_getByKey(bundle, table, nullptr, &found);
    while (U_SUCCESS(found) && ures_hasNext(alternates)) {
      int32_t length = 0;
      const char* key = nullptr;
      const UChar* text = ures_getNextString(alternates, &length, &key, &found);
      // Two letters are the short form only in English ("UK"); in other languages they are
      // mostly another word ("RU", "VS").
      if (U_SUCCESS(found) && regions.count(key) != 0 && (language == "en" || length > 2)) {
        names.emplace(utf8(text, length), key);
      }
    }
    ures_close(alternates);
  }
  ures_close(bundle);
}

// The translations of a gettext catalog (a .mo file): original to translated text; empty
// when there is no such file.
std::map<std::string, std::string> catalog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto word = [&](std::size_t at) -> std::uint32_t {
    if (at + 4 > bytes.size()) throw std::runtime_error(path + " is cut short");
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  std::map<std::string, std::string> texts;
  if (bytes.empty()) return texts;
  if (word(0) != 0x950412de) throw std::runtime_error(path + " is no little-endian catalog");
  const std::uint32_t count = word(8), originals = word(12), translations = word(16);
  const auto text = [&](std::uint32_t table, std::uint32_t i) {
    const std::uint32_t length = word(table + 8 * i), offset = word(table + 8 * i + 4);
    if (offset + static_cast<std::size_t>(length) > bytes.size()) {
      throw std::runtime_error(path + " is cut short");
    }
    return bytes.substr(offset, length);
  };
  for (std::uint32_t i = 0; i < count; ++i)
    texts.emplace(text(originals, i), text(translations, i));
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: country_name_table ISO_3166_JSON ISO_3166_2_JSON LOCALE_DIR OUTPUT\n";
    return 2;
  }
  try {
    std::set<std::string> regions;
    for (const char* const* code = uloc_getISOCountries(); *code != nullptr; ++code) {
      regions.insert(*code);
    }
    const auto official = officialLanguages();
    std::multimap<std::string, std::string> names;  // name as written, code
    for (const std::string& region : regions) {
      std::vector<std::string> languages = userLanguages;
      if (const auto own = official.find(region); own != official.end()) {
        languages.insert(languages.end(), own->second.begin(), own->second.end());
      }
      for (const std::string& language : languages) {
        UChar text[256];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            uloc_getDisplayCountry(("und_" + region).c_str(), language.c_str(), text, 256, &status);
        // ICU falls back to the code itself for a name it lacks.
        if (U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING) {
          names.emplace(utf8(text, length), region);
        }
      }
    }
    for (const std::string& language : userLanguages) addAlternates(language, regions, names);
    std::ifstream isoFile(argv[1]);
    const nlohmann::json iso = nlohmann::json::parse(isoFile);
    std::map<std::string, std::map<std::string, std::string>> catalogs;
    const auto translated = [&](const std::string& language) -> const auto& {
      auto found = catalogs.find(language);
      if (found == catalogs.end()) {
        found = catalogs
                    .emplace(language, catalog(std::string(argv[3]) + "/" + language +
                                               "/LC_MESSAGES/iso_3166-1.mo"))
                    .first;
      }
      return found->second;
    };
    for (const nlohmann::json& country : iso.at("3166-1")) {
      const std::string code = country.at("alpha_2");
      if (regions.count(code) == 0) continue;
      std::vector<std::string> languages = userLanguages;
      if (const auto own = official.find(code); own != official.end()) {
        languages.insert(languages.end(), own->second.begin(), own->second.end());
      }
      for (const char* key : {"name", "official_name", "common_name"}) {
        if (!country.contains(key)) continue;
        const std::string english = country.at(key);
        names.emplace(english, code);
        for (const std::string& language : languages) {
          const auto& texts = translated(language);
          if (const auto text = texts.find(english); text != texts.end() && !text->second.empty()) {
            names.emplace(text->second, code);
          }
        }
      }
    }
    std::map<std::string, std::set<std::string>> byKey;
    for (const auto& [name, code] : names) {
      const std::string key = pelsund::normaliseAddress(name);
      if (!key.empty()) byKey[key].insert(code);
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << "// Generated by country_name_table from ICU " U_ICU_VERSION " and iso-codes.\n";
    // The names are one text and the entries hold offsets into it, not pointers: a table of
    // pointers would cost every call the loader's relocation of each of them.
    std::string text, entries;
    std::size_t offset = 0;
    for (const auto& [key, codes] : byKey) {
      const auto words = static_cast<std::size_t>(std::count(key.begin(), key.end(), ' ')) + 1;
      if (codes.size() != 1 || words > pelsund::longestCountryName || key.size() > 255) continue;
      entries += "{" + std::to_string(offset) + ", " + std::to_string(key.size()) + ", \"" +
                 *codes.begin() + "\"},\n";
      text += "\"" + key + "\"\n";
      offset += key.size();
    }
    out << "constexpr char countryNameText[] =\n" << text << ";\n";
    out << "constexpr CountryName countryNames[] = {\n" << entries << "};\n";
    std::ifstream regionFile(argv[2]);
    const nlohmann::json subdivisions = nlohmann::json::parse(regionFile);
    std::set<std::string> endingInCountry;
    for (const nlohmann::json& region : subdivisions.at("3166-2")) {
      const std::string key = pelsund::normaliseAddress(region.at("name").get<std::string>());
      for (std::size_t blank = key.find(' '); blank != std::string::npos;
           blank = key.find(' ', blank + 1)) {
        const auto country = byKey.find(key.substr(blank + 1));
        if (country != byKey.end() && country->second.size() == 1 && key.size() <= 255) {
          endingInCountry.insert(key);
        }
      }
    }
    text.clear();
    entries.clear();
    offset = 0;
    for (const std::string& key : endingInCountry) {
      entries += "{" + std::to_string(offset) + ", " + std::to_string(key.size()) + "},\n";
      text += "\"" + key + "\"\n";
      offset += key.size();
    }
    out << "constexpr char regionNameText[] =\n" << text << ";\n";
    out << "constexpr RegionName regionNames[] = {\n" << entries << "};\n";
    return out ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "country_name_table: " << error.what() << '\n';
    return 1;
  }
}
