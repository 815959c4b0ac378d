#pragma once

#include <string_view>

namespace pelsund {

/// The two ranks that Nominatim gives an OpenStreetMap object by its main tag, from 0 to 30: how
/// fine a place it is when searched for, and its rank as a part of other addresses (0 for an
/// object that is no such part, as a river or a place node of a country).
struct TagRanks {
  int search = 30;
  int address = 30;
};

/// The ranks of the tag `key`=`value` by Nominatim's default address levels, which Photon takes
/// over as its results' types. A tag the levels do not list is a point of interest: 30 and 30.
TagRanks osmTagRanks(std::string_view key, std::string_view value);

}  // namespace pelsund
