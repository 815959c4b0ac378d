/*
 * Cuts a geocoder's answer line into fields at its commas and judges the result. `cutAnswer` has
 * to run before `classifyAnswer`, which looks only at the status and accuracy it filled in.
 */
#include "geocode/geo_answer.h"

#include "text/number_text.h"
#include "text/text.h"

namespace tarvek {

namespace {

/// Splits `text` at its first comma: the part before it (all of `text` when there is none) and
/// the part after it.
std::pair<std::string_view, std::string_view> splitAtComma(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {text, {}};
  return {text.substr(0, comma), text.substr(comma + 1)};
}

}  // namespace

std::string_view progressMark(GeoOutcome outcome) {
  switch (outcome) {
    case GeoOutcome::accepted:
      return "+";
    case GeoOutcome::inaccurate:
      return "~";
    case GeoOutcome::notFound:
      return "-";
    case GeoOutcome::reused:
      return "o";
  }
  return "?";
}

std::string_view endAtLineFeed(std::string_view lineRead) {
  return lineRead.substr(0, lineRead.find('\n'));
}

// "200,6,59.9,10.7" gives the remainder "6,59.9,10.7", then accuracy "6", latitude "59.9" and
// longitude "10.7". With any other status the function returns early and leaves the remaining
// fields untouched.
void cutAnswer(GeoAnswer& answer) {
  const auto [status, remainder] = splitAtComma(answer.answerLine);
  answer.status.assign(status);
  if (answer.status.view() != "200") return;
  answer.remainder.assign(remainder);
  const auto [accuracy, rest] = splitAtComma(answer.remainder);
  const auto [latitude, longitude] = splitAtComma(rest);
  answer.accuracy.assign(accuracy);
  answer.latitude.assign(latitude);
  answer.longitude.assign(longitude);
}

GeoOutcome classifyAnswer(const GeoAnswer& answer) {
  if (answer.status.view() != "200") return GeoOutcome::notFound;
  // The limit itself is not enough: an accuracy of 5 is inaccurate, 6 is accepted.
  return textToNumber(answer.accuracy) > accuracyLimit ? GeoOutcome::accepted
                                                       : GeoOutcome::inaccurate;
}

}  // namespace tarvek
