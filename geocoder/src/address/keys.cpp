#include "address/keys.h"

#include <cctype>

#include "address/normalise.h"

namespace pelsund {

std::string streetKey(std::string_view name) {
  std::string key = normaliseAddress(name);
  std::erase(key, ' ');
  return key;
}

std::string placeKey(std::string_view name) { return normaliseAddress(name); }

std::vector<std::string> houseNumberKeys(std::string_view value) {
  std::vector<std::string> keys(1);
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ';' || c == ',') {
      if (!keys.back().empty()) keys.emplace_back();
    } else if (std::isalnum(u) || c == '-' || c == '/') {
      keys.back() += static_cast<char>(std::tolower(u));
    }
  }
  if (keys.back().empty()) keys.pop_back();
  return keys;
}

long houseNumberBase(std::string_view key) {
  long number = 0;
  std::size_t digits = 0;
  for (; digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits])) && digits < 9;
       ++digits) {
    number = number * 10 + (key[digits] - '0');
  }
  return digits == 0 ? -1 : number;
}

std::string postcodeKey(std::string_view value) {
  const std::size_t dash = value.find('-');
  if (dash != std::string_view::npos && dash > 0 && dash <= 2 &&
      std::isalpha(static_cast<unsigned char>(value[0]))) {
    value.remove_prefix(dash + 1);
  }
  std::string key;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) key += static_cast<char>(std::toupper(u));
  }
  return key;
}

bool oneLetterApart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1 || a == b) return false;
  std::size_t front = 0;
  while (front < b.size() && a[front] == b[front]) ++front;
  if (a.size() != b.size()) return a.substr(front + 1) == b.substr(front);
  if (a.substr(front + 1) == b.substr(front + 1)) return true;
  return front + 1 < a.size() && a[front] == b[front + 1] && a[front + 1] == b[front] &&
         a.substr(front + 2) == b.substr(front + 2);
}

}  // namespace pelsund
