#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dossier_reader.h"

namespace tarvek::exporter {

/// The first reading of a dossier: what every output needs to know before its first record
/// (the property names of the other keys, the counts), and a note on standard error for each
/// record left out.
class Survey : public RecordSink {
 public:
  /// Notes go to `notes`, each naming `dossier` and the record's first line.
  Survey(std::string dossier, std::ostream& notes);

  void take(const ExportRecord& record) override;
  void skip(std::size_t firstLine, std::string_view reason) override;

  /// The other keys of all records (folded), in the order in which they first appear.
  const std::vector<std::string>& otherKeys() const noexcept { return otherKeys_; }
  /// The property name of the other key `folded`: as first written in the dossier, with "_"
  /// appended as long as it reads (letter case aside) as a property already named, so that
  /// a record's own key "Name" never stands in for the name property.
  const std::string& propertyName(const std::string& folded) const;
  std::size_t withPosition() const noexcept { return withPosition_; }
  /// The positions of the records that have one, in the dossier's order.
  const std::vector<Position>& positions() const noexcept { return positions_; }
  std::size_t withoutPosition() const noexcept { return withoutPosition_; }

 private:
  std::string dossier_;
  std::ostream& notes_;
  std::vector<std::string> otherKeys_;
  std::map<std::string, std::string, std::less<>> propertyNames_;
  /// Every property name given so far, folded: the fixed ones and those of `propertyNames_`.
  std::set<std::string, std::less<>> takenNames_;
  std::vector<Position> positions_;
  std::size_t withPosition_ = 0;
  std::size_t withoutPosition_ = 0;
};

}  // namespace tarvek::exporter
