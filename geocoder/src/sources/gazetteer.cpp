#include "sources/gazetteer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

#include "data_error.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

std::vector<std::string_view> splitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  text = trimmed(text);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// Parses one data line into `address` and `answer`; returns the reason when it is malformed.
std::optional<std::string> parseLine(std::string_view line, std::string& address,
                                     Answer& answer) {
  const auto fields = splitAtTabs(line);
  if (fields.size() < 3 || fields.size() > 4) {
    return "expected address, latitude, longitude and an optional accuracy separated by tabs";
  }
  address = normaliseAddress(fields[0]);
  if (address.empty()) return "empty address";
  const auto latitude = wholeNumber<double>(fields[1]);
  if (!latitude || !std::isfinite(*latitude) || std::abs(*latitude) > 90) {
    return "latitude is not a number from -90 to 90";
  }
  const auto longitude = wholeNumber<double>(fields[2]);
  if (!longitude || !std::isfinite(*longitude) || std::abs(*longitude) > 180) {
    return "longitude is not a number from -180 to 180";
  }
  int accuracy = addressAccuracy;
  if (fields.size() == 4) {
    const auto given = wholeNumber<int>(fields[3]);
    if (!given || *given < lowestAccuracy || *given > highestAccuracy) {
      return "accuracy is not a whole number from 1 to 9";
    }
    accuracy = *given;
  }
  answer = foundAt(*latitude, *longitude, accuracy);
  return std::nullopt;
}

}  // namespace

Gazetteer Gazetteer::parse(std::istream& in, std::string_view sourceName,
                           std::ostream& diagnostics) {
  Gazetteer gazetteer;
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    std::string address;
    Answer answer;
    if (const auto problem = parseLine(line, address, answer)) {
      diagnostics << "pelsund: " << sourceName << ':' << lineNumber << ": " << *problem
                  << "; line skipped\n";
      continue;
    }
    gazetteer.entries_.emplace(std::move(address), answer);
  }
  return gazetteer;
}

Gazetteer Gazetteer::load(const std::string& path, bool mustExist, std::ostream& diagnostics) {
  std::error_code status;
  const bool exists = std::filesystem::exists(path, status);
  if (!exists && !mustExist && !status) return Gazetteer();
  if (std::filesystem::is_directory(path, status)) {
    throw DataError("gazetteer " + path + " is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("cannot read gazetteer " + path + ": " + std::strerror(errno));
  Gazetteer gazetteer = parse(in, path, diagnostics);
  if (in.bad()) throw DataError("cannot read gazetteer " + path + ": read error");
  return gazetteer;
}

std::optional<Answer> Gazetteer::find(std::string_view address) const {
  const auto entry = entries_.find(normaliseAddress(address));
  if (entry == entries_.end()) return std::nullopt;
  return entry->second;
}

}  // namespace pelsund
