// Writes a synthetic OpenStreetMap extract with the structure of real address data: towns as
// place nodes, named streets as ways of several nodes, addresses as tagged nodes and as building
// ways with member nodes, and interpolation ways between tagged end nodes. Beside it, a list of
// sample queries "Street Number, Postcode Town", one a line, for the per-call timing.
//
//   make_extract OUTPUT.osm.pbf QUERIES.txt TOWNS STREETS_PER_TOWN
//
// Every street holds 20 tagged addresses (10 nodes, 6 buildings and the 4 end nodes of two
// interpolation ways, odd and even), so TOWNS x STREETS_PER_TOWN x 20 addresses in all.
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace osmium::builder::attr;

constexpr std::array stems = {
    "Haupt",     "Bahnhof", "Schul",  "Garten",     "Kirch",   "Berg",    "Wald",     "Linden",
    "Dorf",      "Mühlen",  "Birken", "Ring",       "Feld",    "Wiesen",  "Schiller", "Goethe",
    "Friedhof",  "Tal",     "Eichen", "Rosen",      "Buchen",  "Sonnen",  "Markt",    "Brunnen",
    "Kastanien", "Ahorn",   "Tannen", "Gartenfeld", "Lessing", "Mozart",  "Uhland",   "Jahn",
    "Herder",    "Kant",    "Blumen", "Amsel",      "Finken",  "Lerchen", "Meisen",   "Drossel",
    "Hügel",     "Weiher",  "Bach",   "Burg",       "Schloss", "Kloster", "Anger",    "Grüner",
    "Hohe",      "Neue"};
constexpr std::array endings = {"straße", "weg", "gasse", "allee", "ring", "platz"};
constexpr int addressesPerStreet = 20;
constexpr int nodesPerStreet = 6;

struct Counts {
  int towns;
  int streetsPerTown;
};

std::string streetName(int street) {
  return std::string(stems[street % stems.size()]) + endings[street % endings.size()];
}

// Towns on a grid over Germany's extent, streets as short parallel lines inside each town.
double townLatitude(int town) { return 47.5 + (town / 50) * 0.17; }
double townLongitude(int town) { return 6.0 + (town % 50) * 0.17; }

class ExtractWriter {
 public:
  ExtractWriter(const std::string& path, const std::string& queries)
      : writer_(osmium::io::File(path), header(), osmium::io::overwrite::allow),
        queries_(queries) {}

  ~ExtractWriter() {
    flush();
    writer_.close();
  }

  void node(double lat, double lon, std::vector<std::pair<std::string, std::string>> tags = {}) {
    osmium::builder::add_node(buffer_, _id(++nodeId_), _version(1), _timestamp(timestamp),
                              _location(osmium::Location{lon, lat}), _tags(tags));
    commit();
  }

  void way(const std::vector<osmium::object_id_type>& nodes,
           const std::vector<std::pair<std::string, std::string>>& tags) {
    osmium::builder::add_way(buffer_, _id(++wayId_), _version(1), _timestamp(timestamp),
                             _nodes(nodes), _tags(tags));
    commit();
  }

  osmium::object_id_type lastNode() const { return nodeId_; }
  std::ofstream& queries() { return queries_; }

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

  osmium::io::Writer writer_;
  osmium::memory::Buffer buffer_{16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
  osmium::object_id_type nodeId_ = 0;
  osmium::object_id_type wayId_ = 0;
  std::ofstream queries_;
};

std::string townName(int town) { return "Ort " + std::to_string(town + 1); }
std::string postcode(int town) { return std::to_string(10000 + town * 37); }

// Member node ids of a street, its buildings and its interpolations, counted as the nodes are
// written so that the ways written afterwards refer to them.
struct StreetNodes {
  osmium::object_id_type line;       // first of nodesPerStreet
  osmium::object_id_type buildings;  // first of 6 x 4 corners
  osmium::object_id_type ends;       // first of the 4 interpolation end nodes
};

std::vector<std::pair<std::string, std::string>> addressTags(int town, int street, int number) {
  std::vector<std::pair<std::string, std::string>> tags = {
      {"addr:housenumber", std::to_string(number)},
      {"addr:street", streetName(street)},
      {"addr:postcode", postcode(town)}};
  // Every tenth street's addresses lack addr:city: the town must come from elsewhere.
  if (street % 10 != 3) tags.emplace_back("addr:city", townName(town));
  return tags;
}

void writeNodes(ExtractWriter& out, const Counts& counts, std::vector<StreetNodes>& streets,
                int sampleEvery) {
  long addressNodes = 0;
  for (int town = 0; town < counts.towns; ++town) {
    const double lat0 = townLatitude(town), lon0 = townLongitude(town);
    out.node(lat0, lon0,
             {{"place", town % 20 == 0 ? "town" : "village"},
              {"name", townName(town)},
              {"population", std::to_string(1000 + town * 13)}});
    for (int street = 0; street < counts.streetsPerTown; ++street) {
      const double lat = lat0 + 0.0015 * street, lon = lon0;
      const auto step = [&](int i) { return lon + 0.0004 * i; };
      StreetNodes ids{out.lastNode() + 1, 0, 0};
      for (int i = 0; i < nodesPerStreet; ++i) out.node(lat, step(i * 2));
      // Numbers 1 to 10 are address nodes, 11 to 16 buildings.
      for (int number = 1; number <= 10; ++number) {
        out.node(lat + (number % 2 ? 0.0001 : -0.0001), step(number),
                 addressTags(town, street, number));
        if (++addressNodes % sampleEvery == 0) {
          out.queries() << streetName(street) << ' ' << number << ", " << postcode(town) << ' '
                        << townName(town) << '\n';
        }
      }
      ids.buildings = out.lastNode() + 1;
      for (int b = 0; b < 6; ++b) {
        const double blat = lat + 0.0002, blon = step(b + 1);
        out.node(blat, blon);
        out.node(blat, blon + 0.0001);
        out.node(blat + 0.0001, blon + 0.0001);
        out.node(blat + 0.0001, blon);
      }
      ids.ends = out.lastNode() + 1;
      for (const int number : {21, 31, 22, 32}) {
        out.node(lat - 0.0002, step(number - 20), addressTags(town, street, number));
      }
      streets.push_back(ids);
    }
  }
}

void writeWays(ExtractWriter& out, const Counts& counts, const std::vector<StreetNodes>& streets) {
  std::size_t index = 0;
  for (int town = 0; town < counts.towns; ++town) {
    for (int street = 0; street < counts.streetsPerTown; ++street) {
      const StreetNodes& ids = streets[index++];
      std::vector<osmium::object_id_type> line;
      for (int i = 0; i < nodesPerStreet; ++i) line.push_back(ids.line + i);
      out.way(line, {{"highway", "residential"}, {"name", streetName(street)}});
      for (int b = 0; b < 6; ++b) {
        const osmium::object_id_type c = ids.buildings + 4 * b;
        auto tags = addressTags(town, street, 11 + b);
        tags.emplace_back("building", "house");
        out.way({c, c + 1, c + 2, c + 3, c}, tags);
      }
      out.way({ids.ends, ids.ends + 1}, {{"addr:interpolation", "odd"}});
      out.way({ids.ends + 2, ids.ends + 3}, {{"addr:interpolation", "even"}});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_extract OUTPUT.osm.pbf QUERIES.txt TOWNS STREETS_PER_TOWN\n");
    return 2;
  }
  const Counts counts{std::atoi(argv[3]), std::atoi(argv[4])};
  const long addresses = long{counts.towns} * counts.streetsPerTown * addressesPerStreet;
  // About a thousand sample queries of address nodes (half of all addresses), spread over the
  // whole extract.
  const int sampleEvery = static_cast<int>(std::max(1L, addresses / 2 / 1000));
  std::vector<StreetNodes> streets;
  {
    ExtractWriter out(argv[1], argv[2]);
    writeNodes(out, counts, streets, sampleEvery);
    writeWays(out, counts, streets);
  }
  std::printf("%ld\n", addresses);
  return 0;
}
