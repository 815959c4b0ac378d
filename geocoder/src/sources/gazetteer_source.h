#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sources/gazetteer.h"
#include "sources/source.h"

namespace pelsund {

/// The user's own positions: the gazetteer file at `path`, opened on the first lookup and
/// indexed into `cacheDirectory` (see `Gazetteer::load`). A missing file is no failure unless
/// `required`.
class GazetteerSource : public Source {
 public:
  GazetteerSource(std::string path, bool required, std::string cacheDirectory);

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

 private:
  std::string path_;
  bool required_;
  std::string cacheDirectory_;
  bool opened_ = false;
  std::unique_ptr<Gazetteer> gazetteer_;
};

}  // namespace pelsund
