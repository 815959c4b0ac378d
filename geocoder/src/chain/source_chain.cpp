#include "chain/source_chain.h"

#include <ostream>

#include "chain/source_factory.h"
#include "data_error.h"

namespace pelsund {

SourceChain::SourceChain(const std::vector<SourceDescription>& descriptions) {
  for (const SourceDescription& description : descriptions) {
    links_.push_back({description.name.empty() ? description.kind : description.name,
                      description.minAccuracy, makeSource(description)});
  }
}

Finding SourceChain::locate(std::string_view address, std::ostream& diagnostics) {
  AddressQuery query;
  try {
    query = parseAddressQuery(address);
  } catch (const DataError& error) {
    diagnostics << "pelsund: " << error.what() << '\n';
    return Finding{answerWithout(Status::failure), {}, {}};
  }
  if (query.normalised.empty()) return Finding{answerWithout(Status::emptyAddress), {}, {}};
  std::optional<Finding> best;
  bool failed = false;
  for (Link& link : links_) {
    std::optional<Finding> finding;
    try {
      finding = link.source->lookup(query, diagnostics);
    } catch (const ToldFailure&) {
      failed = true;
      continue;
    } catch (const DataError& error) {
      diagnostics << "pelsund: " << error.what() << '\n';
      failed = true;
      continue;
    }
    if (!finding) continue;
    finding->source = link.name;
    if (finding->answer.accuracy >= link.minAccuracy) return *finding;
    if (!best || finding->answer.accuracy > best->answer.accuracy) best = std::move(finding);
  }
  if (best) return *best;
  return Finding{answerWithout(failed ? Status::failure : Status::unknown), {}, {}};
}

}  // namespace pelsund
