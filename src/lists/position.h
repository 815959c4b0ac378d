#pragma once

#include <string_view>

namespace tarvek {

/// A position as the geocoder wrote it or a record stores it: two texts, never converted.
/// Named members, because the POI list writes the longitude first and the #BL list the
/// latitude first.
struct Position {
  std::string_view latitude;
  std::string_view longitude;
};

}  // namespace tarvek
