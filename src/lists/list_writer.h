#pragma once

#include <string_view>

#include "files/file_table.h"
#include "lists/position.h"

namespace tarvek {

/// The header line of the failure list.
inline constexpr std::string_view failureListHeader =
    "These adresses could not be geolocated (not complete, wrong or wrong written):";

/// The numbers of the open files the list lines go to.
struct ListFiles {
  int copy;
  int poiList;
  int blList;
  int failureList;
};

/// Writes the lines the geocoding step adds to the copy and the three lists, piece by piece.
/// Texts go out unchanged: no trimming, no escaping, no number formatting. A line longer than
/// the longest text ends the run with failure 5 before any of it is written.
class ListWriter {
 public:
  ListWriter(FileTable& files, ListFiles numbers) : files_(files), numbers_(numbers) {}

  /// The failure list's first line.
  void writeFailureListHeader();
  /// The four position lines appended to an accepted record in the copy; `column` is the
  /// address key, so the last one is "Geo" + `column` + ": " + `address`.
  void writePositionLines(std::string_view accuracy, Position position, std::string_view column,
                          std::string_view address);
  /// The POI entry: longitude, latitude, then the quoted description and address.
  void writePoiLine(Position position, std::string_view description, std::string_view address);
  /// The "#BL" entry: latitude, longitude, description.
  void writeBlLine(Position position, std::string_view description);
  /// The failure list entry for an address and the geocoder's code.
  void writeFailureLine(std::string_view description, std::string_view address,
                        std::string_view code);

 private:
  /// Writes `pieces` to file `number` as one text, then CR LF when `lineEnd`.
  template <typename... Pieces>
  void writeJoined(int number, bool lineEnd, const Pieces&... pieces);

  FileTable& files_;
  ListFiles numbers_;
};

/// What the POI list writes after a coordinate: "0," when a digit 0 appended leaves the value
/// unchanged (the text holds a "." and no exponent letter), else the comma alone.
std::string_view poiCoordinateSuffix(std::string_view coordinate);

}  // namespace tarvek
