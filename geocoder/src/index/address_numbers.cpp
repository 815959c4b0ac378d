#include "index/address_numbers.h"

#include <charconv>
#include <cmath>

namespace pelsund {
namespace {

// The next field of `line` up to `separator`, consumed from it.
std::string_view field(std::string_view& line, char separator) {
  const std::size_t end = line.find(separator);
  const std::string_view value = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return value;
}

bool readNumber(std::string_view text, auto& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string_view osmTypeName(char type) {
  return type == 'n' ? "node" : type == 'w' ? "way" : type == 'a' ? "register" : "relation";
}

void appendDegrees(std::string& text, double degrees) {
  // Whole ten-millionths: integer arithmetic is exact and much cheaper than printf.
  long long units = std::llround(degrees * 1e7);
  char digits[32];
  char* end = digits + sizeof digits;
  char* start = end;
  const bool negative = units < 0;
  if (negative) units = -units;
  const auto digit = [&] {
    *--start = static_cast<char>('0' + units % 10);
    units /= 10;
  };
  for (int decimal = 0; decimal < 7; ++decimal) digit();
  *--start = '.';
  do digit();
  while (units > 0);
  if (negative) *--start = '-';
  text.append(start, static_cast<std::size_t>(end - start));
}

void appendNumber(std::string& list, const NumberEntry& entry) {
  list += entry.numberKey;
  list += '\t';
  if (entry.houseNumber != entry.numberKey) {
    // The list's separators cannot be part of a number.
    for (const char c : entry.houseNumber) list += c == '\t' || c == '\n' ? ' ' : c;
  }
  list += '\t';
  list += entry.osmType;
  char digits[24];
  list.append(digits, std::to_chars(digits, digits + sizeof digits, entry.osmId).ptr);
  list += '\t';
  appendDegrees(list, entry.lat);
  list += '\t';
  appendDegrees(list, entry.lon);
  list += '\n';
}

void forEachNumber(std::string_view list, std::string_view numberKey,
                   const std::function<void(const NumberEntry&)>& each) {
  forEachNumberWhere(
      list, [&](std::string_view key) { return numberKey.empty() || key == numberKey; }, each);
}

void forEachNumberWhere(std::string_view list,
                        const std::function<bool(std::string_view numberKey)>& wanted,
                        const std::function<void(const NumberEntry&)>& each) {
  while (!list.empty()) {
    std::string_view line = field(list, '\n');
    NumberEntry entry;
    entry.numberKey = field(line, '\t');
    if (!wanted(entry.numberKey)) continue;
    entry.houseNumber = field(line, '\t');
    if (entry.houseNumber.empty()) entry.houseNumber = entry.numberKey;
    const std::string_view osm = field(line, '\t');
    if (osm.empty()) continue;
    entry.osmType = osm.front();
    if (!readNumber(osm.substr(1), entry.osmId) || !readNumber(field(line, '\t'), entry.lat) ||
        !readNumber(field(line, '\t'), entry.lon)) {
      continue;
    }
    each(entry);
  }
}

void appendInterpolation(std::string& list, const InterpolationEntry& entry) {
  char digits[24];
  for (const std::int64_t value : {std::int64_t{entry.first}, std::int64_t{entry.last},
                                   std::int64_t{entry.step}, entry.osmId}) {
    list.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    list += '\t';
  }
  list += entry.line;
  list += '\n';
}

void forEachInterpolation(std::string_view list, long number,
                          const std::function<void(const InterpolationEntry&)>& each) {
  while (!list.empty()) {
    std::string_view line = field(list, '\n');
    InterpolationEntry entry;
    if (!readNumber(field(line, '\t'), entry.first) || !readNumber(field(line, '\t'), entry.last) ||
        !readNumber(field(line, '\t'), entry.step) || !readNumber(field(line, '\t'), entry.osmId)) {
      continue;
    }
    entry.line = line;
    if (entry.first <= number && number <= entry.last) each(entry);
  }
}

}  // namespace pelsund
