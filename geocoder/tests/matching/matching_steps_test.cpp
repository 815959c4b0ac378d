// Each step of the index search, in process, against an index built from real addresses of
// Bindlach, Heinersreuth, Lauf, Rückersdorf and Krems (tests/fixtures/real_towns.osm).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "builder/file_seam.h"
#include "builder/index_build.h"
#include "index/deletion_variants.h"
#include "matching/certain_level.h"
#include "matching/index_rows.h"
#include "matching/number_placement.h"
#include "matching/street_candidates.h"
#include "matching/tagged_numbers.h"
#include "matching/town_narrowing.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

class MatchingSteps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testing::ScratchDirectory>("matching-steps");
    const std::string index = (scratch_->path() / "addresses.db").string();
    FileSeam seam;
    buildIndex(index, {std::string(PELSUND_FIXTURES) + "/real_towns.osm"}, seam,
               std::size_t{64} << 20, [](const std::string&, int, const char*, std::uint64_t) {});
    db_ = Database::openImmutable(index);
  }
  static void TearDownTestSuite() {
    db_.reset();
    scratch_.reset();
  }

  static std::unique_ptr<testing::ScratchDirectory> scratch_;
  static std::unique_ptr<Database> db_;
};

std::unique_ptr<testing::ScratchDirectory> MatchingSteps::scratch_;
std::unique_ptr<Database> MatchingSteps::db_;

// "8 50.006513,11.593234", "none" for a match that is certainly none, "-" for no answer.
std::string shown(const std::optional<IndexMatch>& found) {
  if (!found) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%d %.6f,%.6f", found->accuracy, found->place.lat,
                found->place.lon);
  return text;
}
std::string shown(const std::optional<std::optional<IndexMatch>>& placed) {
  return placed ? shown(*placed) : "-";
}

TEST_F(MatchingSteps, FindsTheOneNearStreetOfTheTownAsked) {
  const struct {
    const char* address;
    const char* street;  // the key found, empty for none
  } cases[] = {
      {"Peunstraße 3, 95463 Bindlach", "peuntstrasse"},  // one edit
      {"Peuntstrase 3, Bindlach", "peuntstrasse"},
      {"Peunstraße 3, 95500 Heinersreuth", ""},  // no such street there
      {"Peunstraße 3", ""},                      // no town: not certain
      {"Hauptstrase 5, 95463 Bindlach", "hauptstrasse"},
      // Two edits in a long name, wherever they stand: in its first and its last third.
      {"Pentstraßa 3, 95463 Bindlach", "peuntstrasse"},
      {"Eddmund-Hofbauer-Straaße 8, 3500 Krems", "edmundhofbauerstrasse"},
      {"Pentstraßa 3, 95463", "peuntstrasse"},  // the streets of the postcode's town
      {"Pentstrxßa 3, 95463 Bindlach", ""},     // three edits
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    IndexRows rows(*db_, query);
    ASSERT_FALSE(query.readings.empty()) << c.address;
    EXPECT_EQ(nearStreet(rows, query.readings.front()), c.street) << c.address;
  }
}

TEST_F(MatchingSteps, NarrowsByTownsThatExistAndSeesAStreetOfSeveralTowns) {
  const AddressQuery query = parseAddressQuery("Hauptstraße 5");
  IndexRows rows(*db_, query);
  EXPECT_TRUE(inSeveralTowns(rows, "hauptstrasse"));  // Bindlach, Heinersreuth and another
  EXPECT_FALSE(inSeveralTowns(rows, "peuntstrasse"));
  EXPECT_FALSE(inSeveralTowns(rows, "hardtstrasse"));  // one town, however its numbers lie
  const struct {
    std::vector<std::string> towns;
    bool known;
  } cases[] = {
      {{"bindlach"}, true},      {{"lauf a d pegnitz"}, true},
      {{"lauf"}, true},           // the first word of a town's key
      {{"bindlah"}, true},        // one edit
      {{"rueckersdorff"}, true},  // one edit in a long name
      {{"salbeiingen"}, false},  {{"mispelhofen"}, false},
      {{"zzz"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(knownTown(rows, c.towns), c.known) << c.towns.front();
}

TEST_F(MatchingSteps, PlacesTheNumberAsTaggedOrNotAtAll) {
  const struct {
    const char* address;
    const char* street;
    const char* placed;
  } cases[] = {
      {"Hauptstraße 5, 95463 Bindlach", "hauptstrasse", "8 50.006513,11.593234"},
      // Within a tagged range of its parity, and within tagged letters.
      {"Bierweg 4, 90607 Rückersdorf", "bierweg", "8 49.502851,11.254001"},
      {"Hohensteinstraße 36b, 3500 Krems", "hohensteinstrasse", "8 48.411028,15.610395"},
      {"Ottogasse 10b, 91207 Lauf", "ottogasse", "8 49.507577,11.283760"},
      // 10 is tagged on its own: not in 10a-d.
      {"Ottogasse 10, 91207 Lauf", "ottogasse", "8 49.507131,11.284233"},
      // Mapped twice 428 m apart: certainly not one of them, nor a neighbour's guess.
      {"Hardtstraße 10, 91207 Lauf", "hardtstrasse", "none"},
      {"Hardtstraße 12a, 91207 Lauf", "hardtstrasse", "none"},
      // Outside every range: between its neighbours.
      {"Bierweg 9, 90607 Rückersdorf", "bierweg", "6 49.503162,11.253509"},
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    IndexRows rows(*db_, query);
    EXPECT_EQ(shown(placeNumber(rows, c.street, query.towns)), c.placed) << c.address;
  }
}

TEST_F(MatchingSteps, FallsBackToThePostcodeOrTheTownAskedNeverAnother) {
  const struct {
    const char* address;
    const char* found;
  } cases[] = {
      {"Hauptstraße 5, 95463 Zzz", "5 50.005785,11.590820"},  // no such town: the postcode
      {"Heinersgrund 12, 77203 Salbeiingen", "none"},         // nor the hamlet of the street's name
      {"Strengenberg 29, 49869 Mispelhofen", "none"},         // nor the suburb of another town
      {"Heinersgrund 12", "4 50.005793,11.580985"},           // no town asked: the hamlet
      {"Harsdorf", "4 50.027467,11.568614"},
      {"Budweis", "4 48.974400,14.474300"},  // by its German name
      {"České Budějovice", "4 48.974400,14.474300"},
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    IndexRows rows(*db_, query);
    EXPECT_EQ(shown(postcodeOrTown(rows)), c.found) << c.address;
  }
}

// As the index stores a town key's variants and a lookup asks for a misspelt key's.
TEST(DeletionVariants, AStoredKeyAndAKeyAsManyEditsApartShareOne) {
  const struct {
    const char* stored;
    const char* asked;
    std::size_t most;
    bool share;
  } cases[] = {
      {"balingen", "balingn", 1, true},         {"balingen", "baligen", 1, true},
      {"balingen", "balinegn", 1, true},  // two letters swapped
      {"balingen", "bailngen", 1, true},        {"balingen", "palingen", 1, true},
      {"balingen", "palingan", 1, false},       {"balingen", "palingan", 2, true},
      {"balingen", "balngn", 1, false},  // two deletions, where one is allowed
      {"peuntstrasse", "pentstrassa", 2, true}, {"peuntstrasse", "pentstrxssa", 2, false},
      {"muehleweg", "mihleweg", 1, true},  // an umlaut written out counts as one edit
      {"muehleweg", "mhleweg", 1, true},        {"muehleweg", "mleweg", 1, false},
  };
  for (const auto& c : cases) {
    const std::vector<DeletionVariant> stored =
        deletionVariants(c.stored, storedDeletions(std::string_view(c.stored).size()));
    const std::vector<DeletionVariant> asked = deletionVariants(c.asked, c.most);
    const bool share = std::any_of(stored.begin(), stored.end(), [&](const DeletionVariant& v) {
      return v.edits <= c.most && std::any_of(asked.begin(), asked.end(),
                                              [&](const auto& w) { return w.digest == v.digest; });
    });
    EXPECT_EQ(share, c.share) << c.stored << " " << c.asked;
  }
}

TEST(TaggedNumbers, ANumberLiesInARangeOrLettersAsTagged) {
  const struct {
    const char* inner;
    const char* outer;
    bool lies;
  } cases[] = {
      {"12", "10-14", true},    {"11", "10-14", false},  // the range's parity
      {"11", "10-13", true},    {"10", "10-14", true},     {"16", "10-14", false},
      {"12a", "10-14", false},  {"10b", "10a-d", true},    {"10a/b", "10a-d", true},
      {"10e", "10a-d", false},  {"10", "10a-d", false},    {"11b", "10a-d", false},
      {"10b", "10a-10d", true}, {"10a-d", "10a-d", false},  // the same: found as it is
      {"12/1", "10-14", false}, {"1", "12/1", false},      {"12", "abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(liesIn(c.inner, c.outer), c.lies) << c.inner << " in " << c.outer;
}

}  // namespace
}  // namespace pelsund
