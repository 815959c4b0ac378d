// The rules that give an object its town, town keys, country and postcode.
#include "builder/town_assignment.h"

#include <gtest/gtest.h>

namespace pelsund {
namespace {

std::vector<Position> box(double south, double west, double north, double east) {
  return {{south, west}, {south, east}, {north, east}, {north, west}};
}

TEST(TownAssignment, TakesTownsFromTagsNeighboursAreasAndPlaces) {
  TextPool pool;
  std::vector<TownPlace> places{
      {pool.id("Triesenberg"), "triesenberg", "", 3, {47.12, 9.54}},
      {pool.id("Steg"), "steg", "", 4, {47.11, 9.57}},
      {pool.id("Feldkirch"), "feldkirch", "", 2, {47.24, 9.60}},
  };
  // Numbered as in the area index: the country, a district, the municipality, a part of it,
  // a state (not a level people write as a town), and a postcode area.
  AreaIndex index;
  std::vector<TownArea> areas;
  const auto area = [&](TownArea a, std::vector<Position> ring) {
    areas.push_back(std::move(a));
    index.add({std::move(ring)});
  };
  area({TextPool::empty, "", 2, pool.id("LI"), TextPool::empty}, box(47.0, 9.4, 47.23, 9.7));
  area({pool.id("Oberland"), "oberland", 6, TextPool::empty, TextPool::empty},
       box(47.0, 9.4, 47.2, 9.7));
  area({pool.id("Triesenberg"), "triesenberg", 8, TextPool::empty, TextPool::empty},
       box(47.08, 9.52, 47.15, 9.6));
  area({pool.id("Malbun"), "malbun", 10, TextPool::empty, TextPool::empty},
       box(47.08, 9.58, 47.10, 9.6));
  area({pool.id("Vorarlberg"), "vorarlberg", 4, TextPool::empty, TextPool::empty},
       box(47.2, 9.4, 47.3, 9.7));
  area({TextPool::empty, "", 0, TextPool::empty, pool.id("9497")}, box(47.08, 9.52, 47.15, 9.6));
  index.prepare();

  const std::uint32_t street = pool.id("silumstrasse"), other = pool.id("landstrasse");
  TownAssignment towns(pool, places, areas, std::move(index));
  towns.lend(street, pool.id("Triesen"), {47.125, 9.53});  // outside the municipality

  const struct {
    const char* what;
    TownAssignment::Located object;
    const char* town;
    const char* keys;
    const char* country;
    const char* postcode;
  } cases[] = {
      {"its own town, and every area's",
       {other, pool.id("Vaduz"), {47.12, 9.545}},
       "Vaduz",
       "|vaduz|oberland|triesenberg|",
       "LI",
       "9497"},
      {"the municipality, without addr:city",
       {other, TextPool::empty, {47.11, 9.57}},
       "Triesenberg",
       "|triesenberg|oberland|steg|",
       "LI",
       "9497"},
      {"a part of the municipality and a hamlet",
       {other, TextPool::empty, {47.09, 9.59}, TextPool::empty, TextPool::empty, pool.id("Silum")},
       "Triesenberg",
       "|triesenberg|silum|oberland|malbun|",
       "LI",
       "9497"},
      {"a neighbour's town outranks the municipality",
       {street, TextPool::empty, {47.12, 9.535}},
       "Triesen",
       "|triesen|oberland|triesenberg|",
       "LI",
       "9497"},
      {"its own country and postcode outrank the areas'",
       {other, TextPool::empty, {47.12, 9.545}, pool.id("CH"), pool.id("9999")},
       "Triesenberg",
       "|triesenberg|oberland|",
       "CH",
       "9999"},
      {"outside every municipality: the nearest town-sized place",
       {other, TextPool::empty, {47.21, 9.60}},
       "Feldkirch",
       "|feldkirch|",
       "LI",
       ""},
      {"outside every area",
       {other, TextPool::empty, {47.28, 9.60}},
       "Feldkirch",
       "|feldkirch|",
       "",
       ""},
  };
  // Once as a few objects, found on this thread, and once repeated into a batch that the
  // assignment's threads find in parts, while the next batch is being lent to: it keeps the
  // addresses lent before it.
  for (const std::size_t copies : {std::size_t{1}, std::size_t{3000}}) {
    std::vector<TownAssignment::Located> objects;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      for (const auto& c : cases) objects.push_back(c.object);
    }
    const std::unique_ptr<TownAssignment::Pending> pending = towns.locate(objects);
    towns.lend(street, pool.id("Balzers"), {47.12, 9.536});
    const std::unique_ptr<TownAssignment::Pending> next = towns.locate(
        {{street, TextPool::empty, {47.12, 9.535}}, {street, TextPool::empty, {47.12, 9.535}}});
    const std::vector<TownAssignment::Assigned> assigned = towns.assign(*pending);
    ASSERT_EQ(assigned.size(), objects.size());
    for (std::size_t i = 0; i < assigned.size(); ++i) {
      const auto& c = cases[i % std::size(cases)];
      ASSERT_EQ(pool.text(assigned[i].town), c.town) << c.what << ", object " << i;
      ASSERT_EQ(pool.text(assigned[i].keys), c.keys) << c.what << ", object " << i;
      ASSERT_EQ(pool.text(assigned[i].country), c.country) << c.what << ", object " << i;
      ASSERT_EQ(pool.text(assigned[i].postcode), c.postcode) << c.what << ", object " << i;
    }
    EXPECT_EQ(pool.text(towns.assign(*next).back().town), "Balzers");
    towns.forgetLenders();
    towns.lend(street, pool.id("Triesen"), {47.125, 9.53});
  }
}

}  // namespace
}  // namespace pelsund
