#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/index_rows.h"
#include "matching/index_search.h"

namespace pelsund {

/// The last step of a search: of `found`, the objects that fit the query with `towns` best, one
/// at `accuracy` where they all stand in one place (the first of the extract: nodes, then
/// ways, then relations, each by id). None where they stand apart or none fits.
std::optional<IndexMatch> certainAddress(const std::vector<IndexCandidate>& found,
                                         const AddressQuery& query,
                                         const std::vector<std::string>& towns, int accuracy);

/// The street keyed `key` at street level, at its middle, where its ways and houses fitting
/// the query with `towns` are one street: in one stretch, or one road of connected ways with
/// its houses along it, however long. None where they are two streets of one name, or none
/// fits.
std::optional<IndexMatch> streetLevel(IndexRows& rows, const std::string& key,
                                      const std::vector<std::string>& towns);

/// The postcode the query names where it is certain, else the town the query names.
std::optional<IndexMatch> postcodeOrTown(IndexRows& rows);

}  // namespace pelsund
