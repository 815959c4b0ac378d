#include "sources/osm_index_source.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "data_error.h"
#include "index/index_schema.h"
#include "index/register_origin.h"
#include "matching/index_search.h"

namespace pelsund {
namespace {

void checkPosition(const std::string& path, const Answer& answer) {
  // A file edited or damaged since it was built must not answer off the earth.
  if (!(std::abs(answer.latitude) <= 90) || !(std::abs(answer.longitude) <= 180)) {
    char position[64];
    std::snprintf(position, sizeof position, "%g, %g", answer.latitude, answer.longitude);
    throw DataError(path + " holds a position off the earth (" + position +
                    "); rebuild it with \"pelsund index\"");
  }
}

Finding findingOf(const IndexMatch& found) {
  const IndexCandidate& c = found.place;
  Finding finding;
  finding.answer = foundAt(c.lat, c.lon, found.accuracy);
  finding.match.osmType = c.osmType;
  finding.match.osmId = c.osmId;
  finding.match.street = c.street;
  finding.match.houseNumber = c.number;
  finding.match.postcode = c.postcode;
  finding.match.town = c.town;
  return finding;
}

}  // namespace

OsmIndexSource::OsmIndexSource(std::string path, bool required)
    : path_(std::move(path)), required_(required) {}

std::optional<Finding> OsmIndexSource::lookup(const AddressQuery& query, std::ostream&) {
  if (!db_) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) {
      if (!required_ && !std::filesystem::exists(path_, error)) return std::nullopt;
      throw DataError("index " + path_ +
                      " is missing or not a file; build it with \"pelsund index\"");
    }
    // "pelsund index" builds into a temporary file and renames it into place, never writing
    // an index in place, so it may be opened as immutable: no locks, no journal to look for.
    std::unique_ptr<Database> db = Database::openImmutable(path_);
    checkIndexVersions(*db);
    db_ = std::move(db);
  }
  try {
    std::optional<Finding> found;
    if (const std::optional<IndexMatch> match = searchIndex(*db_, query)) found = findingOf(*match);
    if (found) {
      checkPosition(path_, found->answer);
      // Each answer names the data it comes from, under whose licence it stands.
      const Match& m = found->match;
      if (m.osmType == "register") {
        const std::string file =
            registerOf(*db_, m.street, m.postcode, m.town, m.houseNumber, m.osmId);
        found->match.note =
            "from the address register " + (file.empty() ? "" : file + ", ") + "under its licence";
      } else {
        found->match.note = "data (c) OpenStreetMap contributors, ODbL 1.0";
      }
    }
    return found;
  } catch (const DataError& error) {
    throw DataError(std::string("index ") + error.what());
  }
}

}  // namespace pelsund
