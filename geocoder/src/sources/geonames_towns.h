#pragma once

#include <string>

#include "sources/town.h"

namespace pelsund {

/// Where the world gazetteer comes from: the towns compiled into Debian's libgeonames0, and
/// the German names of its towns and countries from the message catalog of
/// libgeonames-common.
struct TownSources {
  /// The library: a path, or a file name that the dynamic loader looks up in the system's
  /// library directories (where the Debian package installs it).
  std::string library;
  /// The German message catalog of the library.
  std::string germanNames;
  /// When false a missing catalog is passed over and towns are known by their own names only.
  bool germanNamesRequired = false;
};

/// The library file name that the dynamic loader finds wherever libgeonames0 is installed.
inline constexpr const char* defaultTownLibrary = "libgeonames.so.0";
/// Where libgeonames-common installs the German names.
inline constexpr const char* defaultGermanTownNames =
    "/usr/share/locale/de/LC_MESSAGES/geonames.mo";

/// Every town and country of the library. Throws `DataError` when the library cannot be
/// loaded or lacks its interface, or when a required catalog cannot be read.
TownData loadGeonamesTowns(const TownSources& sources);

}  // namespace pelsund
