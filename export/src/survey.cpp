/*
 * Gathers positions, counts and property names in one pass over the records. Names depend on the
 * order of the records, as the first spelling of a key claims its name and later ones must differ
 * from it.
 */
#include "survey.h"

#include <utility>

#include "text/text.h"

namespace tarvek::exporter {

Survey::Survey(std::string dossier, std::ostream& notes)
    : dossier_(std::move(dossier)), notes_(notes) {
  for (const char* fixed : {"name", "address", "accuracy", "latitude", "longitude"}) {
    takenNames_.emplace(fixed);
  }
}

void Survey::take(const ExportRecord& record) {
  ++(record.position ? withPosition_ : withoutPosition_);
  if (record.position) positions_.push_back(*record.position);
  for (const OtherKey& other : record.others) {
    if (propertyNames_.contains(other.folded)) continue;
    // With "name" taken, a key written "Name" becomes "Name_", and "Name__" if that is taken too.
    std::string name = other.written;
    while (takenNames_.contains(lowerAscii(name))) name += '_';
    takenNames_.emplace(lowerAscii(name));
    propertyNames_.emplace(other.folded, std::move(name));
    otherKeys_.push_back(other.folded);
  }
}

void Survey::skip(std::size_t firstLine, std::string_view reason) {
  notes_ << "tarvek-export: " << dossier_ << ":" << firstLine << ": record skipped: " << reason
         << "\n";
}

// `folded` must be a key that `take` has seen, since the lookup result is dereferenced unchecked.
const std::string& Survey::propertyName(const std::string& folded) const {
  return propertyNames_.find(folded)->second;
}

}  // namespace tarvek::exporter
