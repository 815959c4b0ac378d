#pragma once

#include <string>

#include "address/address_query.h"
#include "matching/index_rows.h"

namespace pelsund {

/// The first step of a search: the key of the one street of the reading's town or postcode
/// that is one edit away from its street, else, for a name of ten letters or more, two; empty
/// when none or several are, or when the reading names neither town nor postcode.
std::string nearStreet(IndexRows& rows, const StreetReading& reading);

}  // namespace pelsund
