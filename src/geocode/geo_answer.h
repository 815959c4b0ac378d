#pragma once

#include <string_view>

#include "text/string_pool.h"

namespace tarvek {

/// The accuracy an answer must exceed to be accepted.
inline constexpr double accuracyLimit = 5;

/// The geocoder's answer line cut at its commas. Fields are never trimmed or converted.
struct GeoAnswer {
  explicit GeoAnswer(StringPool& pool)
      : answerLine(pool),
        status(pool),
        remainder(pool),
        accuracy(pool),
        latitude(pool),
        longitude(pool) {}

  /// The first line of the answer file, without its line end.
  PooledText answerLine;
  /// The bytes before the first comma; the whole line when it holds none.
  PooledText status;
  // Filled only when the status is "200", else left empty: everything after the first comma,
  // the second field, the third field, and everything after the third comma (further commas
  // included). A field the line runs out before is empty.
  PooledText remainder;
  PooledText accuracy;
  PooledText latitude;
  PooledText longitude;
};

/// How a record with an address was settled, and the progress mark that shows it.
enum class GeoOutcome { accepted, inaccurate, notFound, reused };

/// The progress mark of an outcome: "+", "~", "-" or "o".
std::string_view progressMark(GeoOutcome outcome);

/// The answer line in the first line the answer file holds: it ends at an LF as well, so that a
/// geocoder writing LF line ends never carries an LF into the copy or the lists, where it
/// would merge the lines after it into one when the copy is read again.
std::string_view endAtLineFeed(std::string_view lineRead);

/// Cuts `answer.answerLine` into the other fields.
void cutAnswer(GeoAnswer& answer);

/// The outcome of a cut answer: `NotFound` unless the status is exactly "200"; then `Accepted`
/// when the accuracy read as a number is above `accuracyLimit`, else `Inaccurate` (a text
/// without a number counts 0). Raises the number reader's failures 6 and 13.
GeoOutcome classifyAnswer(const GeoAnswer& answer);

}  // namespace tarvek
