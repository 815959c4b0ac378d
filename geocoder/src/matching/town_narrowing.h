#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/index_rows.h"

namespace pelsund {

/// The second step of a search, where the towns asked for hold no street keyed `key`: the one
/// town of that street that is one edit from a town the query names, or two for a long name,
/// when the query names none of its towns and no postcode ("Landstrasse 375, Trisen"). None
/// when no town or several are.
std::optional<std::string> nearTown(IndexRows& rows, const std::string& key,
                                    const std::vector<std::string>& towns);

}  // namespace pelsund
