#include "sources/gazetteer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "address/normalise.h"
#include "data_error.h"

namespace pelsund {
namespace {

std::unique_ptr<Gazetteer> parsed(const std::string& text, std::string& diagnostics) {
  std::istringstream in(text);
  std::ostringstream out;
  std::unique_ptr<Gazetteer> gazetteer = Gazetteer::parse(in, "places.tsv", out);
  diagnostics = out.str();
  return gazetteer;
}

TEST(Gazetteer, ReadsEntriesAndFindsThemInAnyEncodingAndSpelling) {
  std::string diagnostics;
  const auto gazetteer = parsed(
      "# address\tlatitude\tlongitude\taccuracy\n"
      "\n"
      "Marienplatz 8, 80331 M\xC3\xBCnchen\t48.137\t11.5755\t9\r\n"
      "  # an indented comment\n"
      "Hauptstra\xC3\237e 1, Musterstadt\t-1.5\t-2.25\n"
      "hauptstrasse 1, musterstadt\t10\t20\t7\n",
      diagnostics);
  EXPECT_EQ(diagnostics, "");

  const auto premise =
      gazetteer->find(normaliseAddress("Marienplatz 8, 80331 M\x81nchen"));  // CP437
  ASSERT_TRUE(premise);
  EXPECT_EQ(answerLine(*premise), "200,9,48.137000,11.575500\r\n");

  const auto street = gazetteer->find(normaliseAddress("HAUPTSTR. 1 Musterstadt"));
  ASSERT_TRUE(street);  // the default accuracy, and the first of two equal addresses
  EXPECT_EQ(answerLine(*street), "200,8,-1.500000,-2.250000\r\n");

  EXPECT_FALSE(gazetteer->find(normaliseAddress("Hauptstr. 2, Musterstadt")));
}

TEST(Gazetteer, ReportsEachMalformedLineWithItsNumberAndKeepsTheRest) {
  std::string diagnostics;
  const auto gazetteer = parsed(
      "Good 1\t1\t2\n"
      "Only two fields\t1\n"
      "Bad latitude\tnorth\t2\n"
      "Latitude out of range\t91\t2\n"
      "Longitude out of range\t1\t-180.5\n"
      "Not a number\tnan\t2\n"
      "Accuracy zero\t1\t2\t0\n"
      "Accuracy ten\t1\t2\t10\n"
      "Accuracy word\t1\t2\thigh\n"
      "Five fields\t1\t2\t3\t4\n"
      " , \t1\t2\n"
      "Good 2\t3\t4\t6\n",
      diagnostics);
  EXPECT_TRUE(gazetteer->find(normaliseAddress("good 1")));
  EXPECT_TRUE(gazetteer->find(normaliseAddress("good 2")));
  for (int line = 2; line <= 11; ++line) {
    EXPECT_NE(diagnostics.find("pelsund: places.tsv:" + std::to_string(line) + ": "),
              std::string::npos)
        << "line " << line << " not reported in:\n"
        << diagnostics;
  }
  EXPECT_EQ(diagnostics.find("places.tsv:1:"), std::string::npos);
  EXPECT_EQ(diagnostics.find("places.tsv:12:"), std::string::npos);
}

TEST(Gazetteer, LoadTellsAMissingOptionalFileFromAnUnreadableOne) {
  std::ostringstream diagnostics;
  const auto missing = std::filesystem::temp_directory_path() / "pelsund-no-such-gazetteer.tsv";
  EXPECT_FALSE(Gazetteer::load(missing, false, "", diagnostics));
  EXPECT_THROW(Gazetteer::load(missing, true, "", diagnostics), DataError);
  EXPECT_THROW(Gazetteer::load(std::filesystem::temp_directory_path(), false, "", diagnostics),
               DataError);
}

}  // namespace
}  // namespace pelsund
