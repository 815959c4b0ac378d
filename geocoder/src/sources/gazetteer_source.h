#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sources/gazetteer.h"
#include "sources/source.h"

namespace pelsund {

/// The user's own positions: the gazetteer file at `path`, read on the first lookup. A missing
/// file is no failure unless `required`.
class GazetteerSource : public Source {
 public:
  GazetteerSource(std::string path, bool required);

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

 private:
  std::string path_;
  bool required_;
  std::optional<Gazetteer> gazetteer_;
};

}  // namespace pelsund
