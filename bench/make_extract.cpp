// Writes a synthetic OpenStreetMap extract shaped like a country's: towns on a grid over
// Germany, each with its municipality and postcode boundary, districts and states made of
// them; streets as ways of many nodes, most addresses on building ways of 5 to 10 nodes, a
// few on nodes and interpolation ways, and untagged sheds and land use around them. Ids spread
// over the ranges of a real extract. Beside it, sample queries, one a line as
// "KIND<TAB>QUERY", with KIND one of exact, interpolated, neighbour, street, postcode, town.
//
//   make_extract OUTPUT.osm.pbf QUERIES.txt TOWNS STREETS_PER_TOWN
//
// Prints the number of addresses: TOWNS x STREETS_PER_TOWN x 20.
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "extract_layout.h"

namespace {

using namespace osmium::builder::attr;
using bench::Layout;
using bench::streetName;
using bench::townName;
using Tags = std::vector<std::pair<std::string, std::string>>;

// Where a street's houses stand, in natural degrees east of the town's corner.
double slot(int i) { return 0.0005 * (i + 1); }
double streetNorth(std::int64_t street) { return 0.0015 * static_cast<double>(street + 1); }

class ExtractWriter {
 public:
  ExtractWriter(const std::string& path, const Layout& layout)
      : layout_(layout), writer_(osmium::io::File(path), header(), osmium::io::overwrite::allow) {}

  ~ExtractWriter() {
    flush();
    writer_.close();
  }

  void node(double lat, double lon, const Tags& tags = {}) {
    osmium::builder::add_node(buffer_, _id(layout_.nodeId(nodes_++)), _version(1),
                              _timestamp(timestamp), _location(osmium::Location{lon, lat}),
                              _tags(tags));
    commit();
  }
  // A way of the `count` nodes written from the `first`th on, closed when `closed`.
  void way(std::int64_t first, int count, bool closed, const Tags& tags) {
    std::vector<osmium::object_id_type> refs;
    for (int i = 0; i < count; ++i) refs.push_back(layout_.nodeId(first + i));
    if (closed) refs.push_back(refs.front());
    osmium::builder::add_way(buffer_, _id(layout_.wayId(ways_++)), _version(1),
                             _timestamp(timestamp), _nodes(refs), _tags(tags));
    commit();
  }
  // A boundary relation of the ring ways of `towns`.
  void boundary(const std::vector<std::int64_t>& towns, const Tags& tags) {
    std::vector<member_type> members;
    for (const std::int64_t t : towns) {
      members.emplace_back(osmium::item_type::way, layout_.wayId(ringWay(t)), "outer");
    }
    osmium::builder::add_relation(buffer_, _id(layout_.relationId(relations_++)), _version(1),
                                  _timestamp(timestamp), _members(members), _tags(tags));
    commit();
  }

  std::int64_t nodesWritten() const { return nodes_; }
  std::int64_t ringWay(std::int64_t town) const {
    return town * (1 + layout_.streetsPerTown * layout_.waysPerStreet());
  }

 private:
  static constexpr const char* timestamp = "2024-01-01T00:00:00Z";

  static osmium::io::Header header() {
    osmium::io::Header h;
    h.set("generator", "tarvek bench make_extract");
    return h;
  }

  void commit() {
    buffer_.commit();
    if (buffer_.committed() > 8 * 1024 * 1024) flush();
  }

  void flush() {
    if (buffer_.committed() == 0) return;
    writer_(std::move(buffer_));
    buffer_ = osmium::memory::Buffer(16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes);
  }

  const Layout& layout_;
  osmium::io::Writer writer_;
  osmium::memory::Buffer buffer_{16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
  std::int64_t nodes_ = 0, ways_ = 0, relations_ = 0;
};

Tags addressTags(std::int64_t town, std::int64_t street, int number) {
  Tags tags = {{"addr:housenumber", std::to_string(number)},
               {"addr:street", streetName(street)},
               {"addr:postcode", bench::postcode(town)}};
  // Every tenth street's addresses lack addr:city: the town must come from elsewhere.
  if (street % 10 != 3) tags.emplace_back("addr:city", townName(town));
  return tags;
}

// The nodes of one street, in the order `writeWays` refers to them.
void writeStreetNodes(ExtractWriter& out, const Layout& l, std::int64_t town, std::int64_t street) {
  const double north = streetNorth(street);
  const auto at = [&](double n, double e, const Tags& tags = {}) {
    out.node(l.latIn(town, n), l.lonIn(town, e), tags);
  };
  for (int i = 0; i < bench::streetNodes; ++i) at(north, 0.012 * i / (bench::streetNodes - 1));
  // Buildings 1 to 12 north of the street, sheds south of it: small polygons.
  for (int b = 0; b < bench::buildingAddresses + bench::sheds; ++b) {
    const bool house = b < bench::buildingAddresses;
    const double n = north + (house ? 0.0002 : -0.0003);
    const double e = slot(house ? b : b - bench::buildingAddresses);
    const int corners = bench::buildingCorners(b);
    for (int c = 0; c < corners; ++c) {
      const double angle = 2 * M_PI * c / corners;
      at(n + 0.00008 * std::sin(angle), e + 0.00012 * std::cos(angle));
    }
  }
  for (int k = 0; k < bench::nodeAddresses; ++k) {
    at(north + 0.0001, slot(bench::buildingAddresses + k),
       addressTags(town, street, bench::buildingAddresses + 1 + k));
  }
  // Interpolation ends: 21 and 31 north, 22 and 32 south.
  for (const int number : {21, 31, 22, 32}) {
    at(north + (number % 2 ? 0.0001 : -0.0001), slot(number % 10 == 1 ? 16 : 21),
       addressTags(town, street, number));
  }
  for (int i = 0; i < bench::landuseNodes; ++i) {
    const double angle = 2 * M_PI * i / bench::landuseNodes;
    at(north + 0.0006 * std::sin(angle), 0.006 + 0.0065 * std::cos(angle));
  }
}

void writeNodes(ExtractWriter& out, const Layout& l) {
  for (std::int64_t town = 0; town < l.towns; ++town) {
    out.node(l.townLat(town) + l.cellLat() / 2, l.townLon(town) + l.cellLon() / 2,
             {{"place", town % 20 == 0 ? "town" : "village"},
              {"name", townName(town)},
              {"population", std::to_string(1000 + town % 5000 * 13)}});
    // The boundary: four nodes a side of a rectangle just inside the cell.
    for (int side = 0; side < 4; ++side) {
      for (int i = 0; i < bench::ringNodes / 4; ++i) {
        const double f = 0.02 + 0.96 * i / (bench::ringNodes / 4);
        const double n[] = {0.02, f, 0.98, 1 - f}, e[] = {f, 0.98, 1 - f, 0.02};
        out.node(l.townLat(town) + n[side] * l.cellLat(), l.townLon(town) + e[side] * l.cellLon());
      }
    }
    for (std::int64_t street = 0; street < l.streetsPerTown; ++street) {
      writeStreetNodes(out, l, town, street);
    }
  }
}

void writeWays(ExtractWriter& out, const Layout& l) {
  std::int64_t node = 0;
  for (std::int64_t town = 0; town < l.towns; ++town) {
    out.way(node + 1, bench::ringNodes, true, {});
    node += 1 + bench::ringNodes;
    for (std::int64_t street = 0; street < l.streetsPerTown; ++street) {
      out.way(node, bench::streetNodes, false,
              {{"highway", "residential"}, {"name", streetName(street)}});
      node += bench::streetNodes;
      for (int b = 0; b < bench::buildingAddresses + bench::sheds; ++b) {
        Tags tags = b < bench::buildingAddresses ? addressTags(town, street, b + 1) : Tags{};
        tags.emplace_back("building", b < bench::buildingAddresses ? "house" : "shed");
        out.way(node, bench::buildingCorners(b), true, tags);
        node += bench::buildingCorners(b);
      }
      node += bench::nodeAddresses;
      out.way(node, 2, false, {{"addr:interpolation", "odd"}});
      out.way(node + 2, 2, false, {{"addr:interpolation", "even"}});
      node += bench::endAddresses;
      out.way(node, bench::landuseNodes, true, {{"landuse", "residential"}});
      node += bench::landuseNodes;
    }
  }
}

// The towns of each block of `side` x `side` cells.
std::vector<std::vector<std::int64_t>> blocks(const Layout& l, std::int64_t side) {
  const std::int64_t across = (l.columns() + side - 1) / side;
  std::vector<std::vector<std::int64_t>> result(
      static_cast<std::size_t>(across * ((l.rows() + side - 1) / side)));
  for (std::int64_t t = 0; t < l.towns; ++t) {
    const std::int64_t block = (t / l.columns()) / side * across + (t % l.columns()) / side;
    result[static_cast<std::size_t>(block)].push_back(t);
  }
  return result;
}

void writeRelations(ExtractWriter& out, const Layout& l) {
  for (std::int64_t town = 0; town < l.towns; ++town) {
    out.boundary({town}, {{"type", "boundary"},
                          {"boundary", "administrative"},
                          {"admin_level", "8"},
                          {"name", townName(town)}});
    out.boundary({town}, {{"type", "boundary"},
                          {"boundary", "postal_code"},
                          {"postal_code", bench::postcode(town)}});
  }
  const struct {
    std::int64_t side;
    const char* level;
    const char* prefix;
  } levels[] = {{bench::townsPerDistrictSide, "6", "Kreis "},
                {bench::townsPerDistrictSide * bench::districtsPerStateSide, "4", "Land "}};
  for (const auto& level : levels) {
    int number = 0;
    for (const auto& towns : blocks(l, level.side)) {
      ++number;
      if (towns.empty()) continue;
      out.boundary(towns, {{"type", "boundary"},
                           {"boundary", "administrative"},
                           {"admin_level", level.level},
                           {"name", level.prefix + std::to_string(number)}});
    }
  }
}

// About a thousand queries of each kind, spread over all streets.
void writeQueries(const std::string& path, const Layout& l) {
  std::ofstream out(path);
  const std::int64_t every = std::max<std::int64_t>(1, l.streets() / 1000);
  for (std::int64_t s = 0; s < l.streets(); s += every) {
    const std::int64_t town = s / l.streetsPerTown, street = s % l.streetsPerTown;
    const std::string name = streetName(street);
    const std::string place = bench::postcode(town) + ' ' + townName(town);
    const int number = 1 + static_cast<int>(s / every % 16);
    out << "exact\t" << name << ' ' << number << ", " << place << '\n'
        << "interpolated\t" << name << " 25, " << place << '\n'
        << "neighbour\t" << name << " 19, " << place << '\n'
        << "street\t" << name << ", " << place << '\n'
        << "postcode\t" << bench::postcode(town) << '\n'
        << "town\t" << townName(town) << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_extract OUTPUT.osm.pbf QUERIES.txt TOWNS STREETS_PER_TOWN\n");
    return 2;
  }
  const Layout layout{std::atoll(argv[3]), std::atoll(argv[4])};
  if (layout.towns < 1 || layout.streetsPerTown < 1 || layout.streetsPerTown > 150) {
    std::fprintf(stderr, "make_extract: give at least one town, and 1 to 150 streets a town\n");
    return 2;
  }
  {
    ExtractWriter out(argv[1], layout);
    writeNodes(out, layout);
    if (out.nodesWritten() != layout.nodes()) std::abort();  // the layout's count is wrong
    writeWays(out, layout);
    writeRelations(out, layout);
  }
  writeQueries(argv[2], layout);
  std::printf("%lld\n", static_cast<long long>(layout.addresses()));
  return 0;
}
