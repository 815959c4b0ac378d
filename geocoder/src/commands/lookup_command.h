#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund lookup ADDRESS" for people: shows the answer, the source that gave it and what
/// it matched on standard output, writing no answer file. `arguments` are the words after
/// "lookup", joined with blanks. Returns 0 when the address was found, 1 when it was empty or
/// unknown, 2 when a source failed.
int runLookup(const std::vector<std::string>& arguments);

}  // namespace pelsund
