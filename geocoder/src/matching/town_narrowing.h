#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/index_rows.h"

namespace pelsund {

/// The second step of a search, where the towns asked for hold no street keyed `key`: the one
/// town of that street that is one edit from a town the query names, or two for a long name,
/// when the query names none of its towns ("Landstrasse 375, Trisen"). With a postcode, only a
/// town whose houses of that street carry it ("Hauptstraße 1, 10000 Balingn"). None when no
/// town or several are.
std::optional<std::string> nearTown(IndexRows& rows, const std::string& key,
                                    const std::vector<std::string>& towns);

/// True when the street keyed `key` stands in several towns apart, so that a query naming
/// neither town nor postcode cannot pick one: its ways and houses carry more than one town and
/// form neither one stretch nor one road (a street across a town's border does).
bool inSeveralTowns(IndexRows& rows, const std::string& key);

/// True when the index knows one of `towns` as the town of an address or a street, as written or
/// within the edits that a near town may have.
bool knownTown(IndexRows& rows, const std::vector<std::string>& towns);

}  // namespace pelsund
