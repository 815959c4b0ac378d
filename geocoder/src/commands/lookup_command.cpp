/*
 * Joins the words of one address, asks the configured chain of sources for it and prints the
 * finding as labelled lines. A DataError, whether the chain cannot be set up or a source fails,
 * becomes a finding with the failure status, so every outcome is printed in the same way. The
 * answer's status alone then decides the exit status.
 */
#include "commands/lookup_command.h"

#include <iostream>

#include "chain/configured_chain.h"
#include "chain/source_chain.h"
#include "commands/environment.h"
#include "commands/printable.h"
#include "data_error.h"

namespace pelsund {
namespace {

constexpr int exitFound = 0;
constexpr int exitNotFound = 1;
constexpr int exitFailure = 2;

// The accuracy indexes the table directly, so the table needs an entry for every value up to
// highestAccuracy. A value outside the range gives an empty text instead of a read past the end.
const char* accuracyMeaning(int accuracy) {
  static const char* const meanings[] = {"",        "country",  "region", "sub-region",
                                         "town",    "postcode", "street", "interpolated number",
                                         "address", "premise"};
  return accuracy >= lowestAccuracy && accuracy <= highestAccuracy ? meanings[accuracy] : "";
}

void showField(const char* label, const std::string& value) {
  if (!value.empty()) std::cout << label << printable(value) << '\n';
}

void showFinding(const Finding& finding) {
  const std::string line = answerLine(finding.answer);
  // Drops the answer line's last two characters, since the accuracy may still follow on the same
  // line.
  std::cout << "answer:   " << line.substr(0, line.size() - 2);
  if (finding.answer.status == Status::found) {
    std::cout << " (" << accuracyMeaning(finding.answer.accuracy) << ')';
  }
  std::cout << '\n';
  showField("source:   ", finding.source);
  const Match& match = finding.match;
  if (match.osmType == "register") {
    std::cout << "data:     address register, line " << match.osmId << '\n';
  } else if (!match.osmType.empty()) {
    std::cout << "osm:      " << match.osmType << ' ' << match.osmId << '\n';
  }
  showField("street:   ", match.street);
  showField("number:   ", match.houseNumber);
  showField("postcode: ", match.postcode);
  showField("town:     ", match.town);
  showField("note:     ", match.note);
}

}  // namespace

int runLookup(const std::vector<std::string>& arguments) {
  std::string address;
  // No blank is added while the address is still empty, so empty words at the front leave no
  // trace.
  for (const std::string& word : arguments) address += (address.empty() ? "" : " ") + word;
  Finding finding;
  try {
    SourceChain chain(configuredChain(environmentValue).sources);
    finding = chain.locate(address, std::cerr);
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    finding.answer = answerWithout(Status::failure);
  }
  showFinding(finding);
  switch (finding.answer.status) {
    case Status::found:
      return exitFound;
    case Status::failure:
      return exitFailure;
    default:
      return exitNotFound;
  }
}

}  // namespace pelsund
