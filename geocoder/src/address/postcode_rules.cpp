#include "address/postcode_rules.h"

#include <algorithm>
#include <array>

#include "address/country_names.h"

namespace pelsund {
namespace {

struct PostcodeRule {
  std::string_view country;
  std::size_t digits;
};

// The countries whose postcodes are one number of 4 or 5 digits.
constexpr std::array<PostcodeRule, 20> rules = {
    {{"AT", 4}, {"BE", 4}, {"BG", 4}, {"CH", 4}, {"DE", 5}, {"DK", 4}, {"EE", 5},
     {"ES", 5}, {"FI", 5}, {"FR", 5}, {"HR", 5}, {"HU", 4}, {"IT", 5}, {"LI", 4},
     {"LU", 4}, {"MC", 5}, {"NL", 4}, {"NO", 4}, {"SI", 4}, {"US", 5}}};

const PostcodeRule* ruleOf(std::string_view country) {
  const auto rule = std::find_if(rules.begin(), rules.end(),
                                 [country](const PostcodeRule& r) { return r.country == country; });
  return rule == rules.end() ? nullptr : &*rule;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<PrefixedPostcode> readPrefixedPostcode(std::string_view piece) {
  const std::size_t dash = piece.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view head = piece.substr(0, dash), tail = piece.substr(dash + 1);
  if (head.size() == 5 && allDigits(head) && tail.size() == 4 && allDigits(tail)) {
    return PrefixedPostcode{std::string(head), "US", false};
  }
  if (head.empty() || head.size() > 2 || !allDigits(tail) || !mayBePostcode(tail.size())) {
    return std::nullopt;
  }
  std::string prefix(head);
  for (char& c : prefix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string country = countryOfPostcodePrefix(prefix);
  if (country.empty()) return std::nullopt;
  // "D-9490": a postcode, but the prefix cannot be its country's.
  if (!postcodeMayBeOf(country, tail.size())) return PrefixedPostcode{std::string(tail), "", false};
  return PrefixedPostcode{std::string(tail), country, true};
}

bool mayBePostcode(std::size_t digits) {
  return std::any_of(rules.begin(), rules.end(),
                     [digits](const PostcodeRule& r) { return r.digits == digits; });
}

std::string countryBeforePostcode(std::string_view word, bool startsPart, std::size_t digits) {
  std::string known = startsPart ? countryOfPostcodePrefix(word) : "";
  if (!known.empty() && !postcodeMayBeOf(known, digits)) known.clear();
  if (known.empty() && word != "de" && postcodeFits("US", digits) && isUsStateCode(word)) {
    known = "US";
  }
  return known;
}

bool postcodeMayBeOf(const std::string& country, std::size_t digits) {
  const PostcodeRule* rule = ruleOf(country);
  return rule == nullptr || rule->digits == digits;
}

bool postcodeFits(const std::string& country, std::size_t digits) {
  const PostcodeRule* rule = ruleOf(country);
  return rule != nullptr && rule->digits == digits;
}

}  // namespace pelsund
