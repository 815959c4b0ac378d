#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/answer.h"

namespace pelsund {

/// Exact positions for known addresses, read from a tab-separated file whose lines hold an
/// address, a latitude, a longitude and optionally an accuracy (default 8). Lines that are
/// empty or start with "#" are skipped.
class Gazetteer {
 public:
  /// Reads the lines of `in`. A malformed line is reported on `diagnostics` as
  /// "pelsund: SOURCE:LINE: reason" and skipped. When two lines give the same address after
  /// normalisation, the first one counts.
  static Gazetteer parse(std::istream& in, std::string_view sourceName, std::ostream& diagnostics);

  /// The gazetteer in the file at `path`. With `mustExist` false a missing file gives an empty
  /// gazetteer; every other file that cannot be read throws `DataError`.
  static Gazetteer load(const std::string& path, bool mustExist, std::ostream& diagnostics);

  /// The position recorded for `address`, compared in normalised form.
  std::optional<Answer> find(std::string_view address) const;

  /// How many addresses the gazetteer holds.
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, Answer> entries_;
};

}  // namespace pelsund
