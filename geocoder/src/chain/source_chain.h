#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "chain/source_description.h"
#include "sources/source.h"

namespace pelsund {

/// The sources of one lookup, asked in order.
class SourceChain {
 public:
  /// A chain of the sources `descriptions` describe. Throws `DataError` for a description that
  /// names no known kind or lacks a setting its kind needs.
  explicit SourceChain(const std::vector<SourceDescription>& descriptions);

  /// The answer for `address`: 500 when it cannot be read (longer than `maxAddressBytes`);
  /// 601 when it holds no word; else the first answer at or above
  /// its source's minimum accuracy; else the most accurate answer any source gave; else 500
  /// when a source failed, 602 when none did. Each failure is reported on `diagnostics` as one
  /// line "pelsund: reason", even when another source answered.
  Finding locate(std::string_view address, std::ostream& diagnostics);

 private:
  struct Link {
    std::string name;
    int minAccuracy;
    std::unique_ptr<Source> source;
  };
  std::vector<Link> links_;
};

}  // namespace pelsund
