// Every address of the bundled Liechtenstein extract, read from the extract itself and asked
// for as "Street Number, Postcode Municipality" with the municipality of its boundary, comes
// back at address level within 250 m.
#include <gtest/gtest.h>

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/manager_util.hpp>
#include <osmium/visitor.hpp>

#include <sstream>

#include "builder/area_index.h"
#include "index/geo.h"
#include "sources/osm_index_source.h"
#include "support/program_runner.h"

namespace pelsund {
namespace {

struct Tagged {
  std::string street, number, postcode;
  Position at;
  std::string municipality;
};

// The addresses of `path` as tagged, each with the name of the admin_level 8 area it lies in.
std::vector<Tagged> addressesOf(const std::string& path) {
  const osmium::io::File file(path);
  osmium::TagsFilter filter{false};
  filter.add_rule(true, osmium::TagMatcher{"admin_level", "8"});
  osmium::area::MultipolygonManager<osmium::area::Assembler> manager{{}, filter};
  osmium::relations::read_relations(file, manager);
  using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
  Index locations;
  osmium::handler::NodeLocationsForWays<Index> locator{locations};
  locator.ignore_errors();

  AreaIndex areas;
  std::vector<std::string> names;
  std::vector<Tagged> addresses;
  const auto position = [](const osmium::Location& l) { return Position{l.lat(), l.lon()}; };
  struct Reader : osmium::handler::Handler {
    std::vector<Tagged>* addresses;
    decltype(position)* at;
    void take(const osmium::OSMObject& object, Position where) {
      const char* number = object.tags()["addr:housenumber"];
      const char* street = object.tags()["addr:street"];
      if (street == nullptr) street = object.tags()["addr:place"];
      if (number == nullptr || street == nullptr) return;
      const char* postcode = object.tags()["addr:postcode"];
      addresses->push_back({street, number, postcode != nullptr ? postcode : "", where, ""});
    }
    void node(const osmium::Node& node) {
      if (node.location().valid()) take(node, (*at)(node.location()));
    }
    void way(const osmium::Way& way) {
      Position mean;
      int count = 0;
      for (const osmium::NodeRef& node : way.nodes()) {
        if (!node.location().valid()) continue;
        mean.lat += node.location().lat();
        mean.lon += node.location().lon();
        ++count;
      }
      if (count > 0) take(way, {mean.lat / count, mean.lon / count});
    }
  } reader;
  reader.addresses = &addresses;
  reader.at = &position;
  osmium::io::Reader input{file};
  osmium::apply(input, locator, reader, manager.handler([&](osmium::memory::Buffer&& buffer) {
    for (const osmium::Area& area : buffer.select<osmium::Area>()) {
      std::vector<std::vector<Position>> rings;
      for (const osmium::OuterRing& outer : area.outer_rings()) {
        rings.emplace_back();
        for (const osmium::NodeRef& node : outer) rings.back().push_back(position(node.location()));
        for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
          rings.emplace_back();
          for (const osmium::NodeRef& node : inner) {
            rings.back().push_back(position(node.location()));
          }
        }
      }
      areas.add(rings);
      const char* name = area.tags()["name"];
      names.push_back(name != nullptr ? name : "");
    }
  }));
  input.close();
  areas.prepare();
  std::vector<std::uint32_t> found;
  AreaIndex::Reader holding(areas);
  for (Tagged& address : addresses) {
    holding.containing(address.at, found);
    if (!found.empty()) address.municipality = names[found.front()];
  }
  return addresses;
}

class RoundTrip : public PelsundProgram {};

TEST_F(RoundTrip, FindsEveryAddressOfTheBundledExtractByItsMunicipality) {
  const std::string extract = std::string(PELSUND_EXAMPLES) + "/liechtenstein.osm.pbf";
  const std::string index = (dir_ / "addresses.db").string();
  const Outcome built = run({"index", "--output", index, extract});
  ASSERT_EQ(built.exitStatus, 0) << built.errors;

  OsmIndexSource source(index, true);
  std::ostringstream diagnostics;
  int asked = 0;
  for (const Tagged& a : addressesOf(extract)) {
    ASSERT_FALSE(a.municipality.empty()) << a.street << " " << a.number;
    const std::string address = a.street + " " + a.number + ", " +
                                (a.postcode.empty() ? "" : a.postcode + " ") + a.municipality;
    const auto finding = source.lookup(parseAddressQuery(address), diagnostics);
    ++asked;
    const double off = finding ? distanceMetres(finding->answer.latitude, finding->answer.longitude,
                                                a.at.lat, a.at.lon)
                               : -1;
    const bool again = finding && finding->answer.accuracy == 8 && off <= 250;
    EXPECT_TRUE(again) << address << ": "
                       << (finding ? std::to_string(finding->answer.accuracy) + ", " +
                                         std::to_string(static_cast<int>(off)) + " m off"
                                   : "not found");
  }
  EXPECT_GT(asked, 190);
}

}  // namespace
}  // namespace pelsund
