#include "sources/gazetteer_source.h"

namespace pelsund {

GazetteerSource::GazetteerSource(std::string path, bool required)
    : path_(std::move(path)), required_(required) {}

std::optional<Finding> GazetteerSource::lookup(const AddressQuery& query,
                                               std::ostream& diagnostics) {
  if (!gazetteer_) gazetteer_ = Gazetteer::load(path_, required_, diagnostics);
  const auto known = gazetteer_->find(query.raw);
  if (!known) return std::nullopt;
  Finding finding;
  finding.answer = *known;
  finding.match.note = "line of " + path_;
  return finding;
}

}  // namespace pelsund
