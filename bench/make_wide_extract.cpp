// Writes a synthetic OpenStreetMap extract as wide as a continent (35 to 71 N, 10 W to 40 E)
// whose every node is on a drawn way: a grid of winding motorways along the parallels and
// rivers along the meridians, `SPACING` degrees apart, a node every 0.001 degrees, each road
// split into ways of 50 nodes as real roads are. It is what a basemap over a wide area reads
// most of.
//
//   make_wide_extract OUTPUT.osm.pbf SPACING
//
// Prints the number of nodes and of ways.
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace osmium::builder::attr;

constexpr double south = 35, north = 71, west = -10, east = 40;
constexpr double nodeStep = 0.001;
constexpr int wayNodes = 50;

struct Road {
  bool alongParallel;
  double at;  // its latitude, or its longitude
  std::int64_t nodes;
  std::int64_t firstNode;
};

class Output {
 public:
  explicit Output(const std::string& path)
      : writer_(osmium::io::File(path), osmium::io::Header(), osmium::io::overwrite::allow) {}
  ~Output() {
    flush();
    writer_.close();
  }
  osmium::memory::Buffer& buffer() { return buffer_; }
  void commit() {
    buffer_.commit();
    if (buffer_.committed() > 8 * 1024 * 1024) flush();
  }

 private:
  void flush() {
    if (buffer_.committed() == 0) return;
    writer_(std::move(buffer_));
    buffer_ = osmium::memory::Buffer(16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes);
  }
  osmium::io::Writer writer_;
  osmium::memory::Buffer buffer_{16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_wide_extract OUTPUT.osm.pbf SPACING\n");
    return 2;
  }
  const double spacing = std::atof(argv[2]);
  if (!(spacing >= 0.01)) {
    std::fprintf(stderr, "make_wide_extract: SPACING is at least 0.01 degrees\n");
    return 2;
  }
  std::vector<Road> roads;
  std::int64_t nodes = 0;
  for (double lat = south + spacing / 2; lat < north; lat += spacing) {
    roads.push_back({true, lat, static_cast<std::int64_t>((east - west) / nodeStep), nodes});
    nodes += roads.back().nodes;
  }
  for (double lon = west + spacing / 2; lon < east; lon += spacing) {
    roads.push_back({false, lon, static_cast<std::int64_t>((north - south) / nodeStep), nodes});
    nodes += roads.back().nodes;
  }
  Output out(argv[1]);
  for (const Road& road : roads) {
    for (std::int64_t i = 0; i < road.nodes; ++i) {
      const double along = static_cast<double>(i) * nodeStep;
      const double aside = road.at + 0.003 * std::sin(static_cast<double>(i) * 0.05);
      const osmium::Location location = road.alongParallel ? osmium::Location{west + along, aside}
                                                           : osmium::Location{aside, south + along};
      osmium::builder::add_node(out.buffer(), _id(road.firstNode + i + 1), _version(1),
                                _location(location));
      out.commit();
    }
  }
  std::int64_t ways = 0;
  for (const Road& road : roads) {
    const std::vector<std::pair<std::string, std::string>> tags =
        road.alongParallel
            ? std::vector<std::pair<std::string, std::string>>{{"highway", "motorway"},
                                                               {"name",
                                                                "A " + std::to_string(ways)}}
            : std::vector<std::pair<std::string, std::string>>{{"waterway", "river"}};
    // Each way begins at the node the one before ends at.
    for (std::int64_t first = 0; first + 1 < road.nodes; first += wayNodes - 1) {
      std::vector<osmium::object_id_type> refs;
      for (std::int64_t i = first; i < std::min<std::int64_t>(first + wayNodes, road.nodes); ++i) {
        refs.push_back(road.firstNode + i + 1);
      }
      osmium::builder::add_way(out.buffer(), _id(++ways), _version(1), _nodes(refs), _tags(tags));
      out.commit();
    }
  }
  std::printf("%lld nodes, %lld ways\n", static_cast<long long>(nodes),
              static_cast<long long>(ways));
}
