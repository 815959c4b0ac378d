// Passing arbitrary bytes through the PBF filter, as an extract's first reading does: it
// never crashes, and the bytes it passes on and the objects it tells do not depend on how the
// stream is cut into pieces. The first byte chooses the pieces' size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "builder/pbf_object_filter.h"
#include "data_error.h"

namespace {

struct Filtered {
  std::string bytes;
  std::vector<std::string> told;
  bool refused = false;
};

Filtered filtered(std::string_view stream, std::size_t piece) {
  Filtered out;
  pelsund::PbfFindings findings;
  try {
    pelsund::PbfObjectFilter filter([&out](std::string_view bytes) { out.bytes += bytes; },
                                    [&out](const std::string& what) { out.told.push_back(what); },
                                    findings, osmium::osm_entity_bits::nwr);
    for (std::size_t at = 0; at < stream.size(); at += piece) filter.feed(stream.substr(at, piece));
    filter.finish();
  } catch (const pelsund::DataError&) {
    out.refused = true;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Filtered whole = filtered(stream, stream.size() + 1);
  const Filtered pieces = filtered(stream, data[0] % 97 + 1);
  if (whole.refused != pieces.refused || whole.told != pieces.told) std::abort();
  // A refusal stops where it is met, which pieces may reach later than the whole stream.
  if (!whole.refused && whole.bytes != pieces.bytes) std::abort();
  for (const std::string& what : whole.told) {
    if (what.size() > 100 || what.find_first_of("\n\r") != std::string::npos) std::abort();
  }
  return 0;
}
