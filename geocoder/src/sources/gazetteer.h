#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/answer.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// Exact positions for known addresses, read from a tab-separated file whose lines hold an
/// address, a latitude, a longitude and optionally an accuracy (default 8). Lines that are
/// empty or start with "#" are skipped. When two lines give the same address after
/// normalisation, the first one counts. A malformed line is reported on the diagnostics
/// stream as "pelsund: SOURCE:LINE: reason; line skipped", every time the gazetteer is opened.
class Gazetteer {
 public:
  /// The lines of `in`, held in memory.
  static std::unique_ptr<Gazetteer> parse(std::istream& in, std::string_view sourceName,
                                          std::ostream& diagnostics);

  /// The gazetteer in the file at `path`, indexed once into `cacheDirectory` and indexed anew
  /// when the file's size or modification time changes (see `openDerived`; empty: in memory).
  /// With `mustExist` false a missing file gives none (null); every other file that cannot be
  /// read throws `DataError`.
  static std::unique_ptr<Gazetteer> load(const std::string& path, bool mustExist,
                                         const std::string& cacheDirectory,
                                         std::ostream& diagnostics);

  /// The position recorded for the address whose normalised form (`normaliseAddress`) is
  /// `normalised`.
  std::optional<Answer> find(std::string_view normalised);

 private:
  Gazetteer(std::unique_ptr<Database> db, std::string_view sourceName, std::ostream& diagnostics);

  std::unique_ptr<Database> db_;
  Statement find_;
};

}  // namespace pelsund
