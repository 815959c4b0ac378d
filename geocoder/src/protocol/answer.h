#pragma once

#include <string>

namespace pelsund {

/// The answer statuses that the caller reads from the first field.
enum class Status { found = 200, failure = 500, emptyAddress = 601, unknown = 602 };

/// Accuracy of a position on pelsund's scale: 1 country, 2 region, 3 sub-region, 4 town,
/// 5 postcode, 6 street, 7 intersection (a number placed between its neighbours), 8 address,
/// 9 premise. Every source gives its levels by these names.
inline constexpr int countryAccuracy = 1;
inline constexpr int townAccuracy = 4;
inline constexpr int postcodeAccuracy = 5;
inline constexpr int streetAccuracy = 6;
inline constexpr int interpolatedAccuracy = 7;
inline constexpr int addressAccuracy = 8;
/// The ends of the scale.
inline constexpr int lowestAccuracy = 1;
inline constexpr int highestAccuracy = 9;

/// One answer: a status, and for `Status::found` an accuracy and a position in decimal degrees.
struct Answer {
  Status status = Status::unknown;
  int accuracy = 0;
  double latitude = 0;
  double longitude = 0;
};

/// An answer without a position, as given for every status but `Status::found`.
Answer answerWithout(Status status);

/// A found position.
Answer foundAt(double latitude, double longitude, int accuracy);

/// The answer as the line written to the answer file, CR LF included:
/// "status,accuracy,latitude,longitude" with the coordinates in fixed notation with a point and
/// six decimals ("200,8,52.516300,13.377700"); without a position "602,0,0,0".
std::string answerLine(const Answer& answer);

}  // namespace pelsund
