#include "sources/gazetteer_source.h"

namespace pelsund {

GazetteerSource::GazetteerSource(std::string path, bool required, std::string cacheDirectory)
    : path_(std::move(path)), required_(required), cacheDirectory_(std::move(cacheDirectory)) {}

std::optional<Finding> GazetteerSource::lookup(const AddressQuery& query,
                                               std::ostream& diagnostics) {
  if (!opened_) {
    gazetteer_ = Gazetteer::load(path_, required_, cacheDirectory_, diagnostics);
    opened_ = true;
  }
  if (!gazetteer_) return std::nullopt;
  const auto known = gazetteer_->find(query.normalised);
  if (!known) return std::nullopt;
  Finding finding;
  finding.answer = *known;
  finding.match.note = "line of " + path_;
  return finding;
}

}  // namespace pelsund
