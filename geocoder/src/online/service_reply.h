#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "online/server_settings.h"
#include "protocol/answer.h"

namespace pelsund {

/// One result of a service's answer, as the service ranked it.
struct Candidate {
  /// In range: a result without a position in range makes the whole answer malformed.
  double latitude = 0;
  double longitude = 0;
  /// On pelsund's scale; 0 when the result's type maps to none.
  int accuracy = 0;
  /// ISO 3166 two-letter code in upper case: the result's code, else the code of the country
  /// it names; empty when it names none that is known.
  std::string countryCode;
  /// What the result says of its address, as the server wrote it (UTF-8); each empty when it
  /// says nothing of that part.
  std::string houseNumber;
  std::string street;
  std::string postcode;
  /// The result's own name: a place's, a point of interest's, a street's.
  std::string name;
  /// The names of the places around it: town, district, county, the smaller first.
  std::vector<std::string> towns;
};

/// The answer body was not in the service's format.
class MalformedReply : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The URL that asks the server of `settings` for `utf8Address`.
std::string searchUrl(const ServerSettings& settings, std::string_view utf8Address);

/// The headers ("Name: value") that go with every search to the server of `settings`.
std::vector<std::string> searchHeaders(const ServerSettings& settings);

/// The results in the answer body `body` of a service of `kind`, best-ranked first. Throws
/// `MalformedReply` when the body is not JSON of the service's form: so is a result whose
/// position is missing, of another JSON type or out of range, so that a broken server's
/// answer is a failure and never a cached "not found".
std::vector<Candidate> readReply(ServiceKind kind, std::string_view body);

/// `text` as a number when it is one as a whole, in plain decimal notation with a point.
std::optional<double> readCoordinate(std::string_view text);

/// The position of a result, checked: throws `MalformedReply` naming `what` unless both are
/// finite and in range.
void setPosition(Candidate& candidate, double latitude, double longitude, const char* what);

}  // namespace pelsund
