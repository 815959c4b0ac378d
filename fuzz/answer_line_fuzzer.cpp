// Cutting and classifying arbitrary answer lines: the fields are exact pieces of the line and
// the outcome follows the status and the accuracy.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure/fatal_error.h"
#include "geocode/geo_answer.h"
#include "text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvek;
  const std::string line(reinterpret_cast<const char*>(data), size);
  StringPool pool;
  GeoAnswer answer(pool);
  GeoOutcome outcome = GeoOutcome::reused;
  try {
    answer.answerLine.assign(line);
    cutAnswer(answer);
    outcome = classifyAnswer(answer);
  } catch (const FatalError& error) {
    // An answer too big to hold in pieces, or an accuracy the number reader refuses.
    if (error.number() != failure::outOfStringSpace && error.number() != failure::overflow &&
        error.number() != failure::typeMismatch) {
      std::abort();
    }
    return 0;
  }

  const std::size_t comma = line.find(',');
  if (answer.status.view() != line.substr(0, comma)) std::abort();
  if (answer.status.view() != "200") {
    if (outcome != GeoOutcome::notFound || !answer.accuracy.empty() || !answer.latitude.empty() ||
        !answer.longitude.empty()) {
      std::abort();
    }
    return 0;
  }
  const std::string rest = comma == std::string::npos ? "" : line.substr(comma + 1);
  if (answer.remainder.view() != rest) std::abort();
  // Put together again, the three fields give the remainder back.
  const auto commas = std::count(rest.begin(), rest.end(), ',');
  std::string joined(answer.accuracy.view());
  if (commas >= 1) joined.append(",").append(answer.latitude.view());
  if (commas >= 2) joined.append(",").append(answer.longitude.view());
  if (joined != rest || answer.accuracy.view().find(',') != std::string_view::npos ||
      answer.latitude.view().find(',') != std::string_view::npos) {
    std::abort();
  }
  const bool accepted = textToNumber(answer.accuracy) > accuracyLimit;
  if (outcome != (accepted ? GeoOutcome::accepted : GeoOutcome::inaccurate)) std::abort();
  return 0;
}
