#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/index_rows.h"
#include "matching/index_search.h"

namespace pelsund {

/// The third step of a search: the house number the query names on the street keyed `key` in
/// `towns`. The outer none when the query names no number or the street has none to place it
/// by; the inner none when the street's known numbers and ways lie on two stretches apart, as
/// two streets of one name in one town do: the street is then not certain.
std::optional<std::optional<IndexMatch>> placeNumber(IndexRows& rows, const std::string& key,
                                                     const std::vector<std::string>& towns);

}  // namespace pelsund
