#pragma once

#include <string_view>

#include "files/file_table.h"
#include "text/text.h"

namespace tarvek {

/// Writes the lines the geocoding step adds to the copy and the three lists, piece by piece.
/// Texts go out unchanged: no trimming, no escaping, no number formatting. A line longer than
/// the longest text ends the run with failure 5 before any of it is written.
class ListWriter {
 public:
  explicit ListWriter(FileTable& files) : files_(files) {}

  /// The four position lines appended to an accepted record in the copy.
  void writePositionLines(std::string_view accuracy, std::string_view latitude,
                          std::string_view longitude, std::string_view column,
                          std::string_view address);
  /// The POI entry: longitude, latitude, then the quoted description and address.
  void writePoiLine(std::string_view longitude, std::string_view latitude,
                    std::string_view description, std::string_view address);
  /// The "#BL" entry: latitude, longitude, description.
  void writeBlLine(std::string_view latitude, std::string_view longitude,
                   std::string_view description);
  /// The failure list entry for an address and the geocoder's code.
  void writeFailureLine(std::string_view description, std::string_view address,
                        std::string_view code);

 private:
  /// Writes `pieces` to file `number` as one text, then CR LF when `lineEnd`.
  template <typename... Pieces>
  void writeJoined(int number, bool lineEnd, const Pieces&... pieces);

  FileTable& files_;
};

/// What the POI list writes after a coordinate: "0," when a digit 0 appended leaves the value
/// unchanged (the text holds a "." and no exponent letter), else the comma alone.
std::string_view poiCoordinateSuffix(std::string_view coordinate);

}  // namespace tarvek
