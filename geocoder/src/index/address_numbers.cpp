#include "index/address_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "settings/number_reading.h"

namespace pelsund {
namespace {

// The next field of `line` up to `separator`, consumed from it.
std::string_view field(std::string_view& line, char separator) {
  const std::size_t end = line.find(separator);
  const std::string_view value = line.substr(0, end);
  // Without a separator the rest of the line is the field and nothing remains, so any further
  // field comes out empty.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return value;
}

// A stored number, checked against its range as it is read back: a damaged list yields no entry.
template <typename Number>
bool storedNumber(std::string_view text, Number& value, Number least,
                  Number most = std::numeric_limits<Number>::max()) {
  const auto read = readNumber(text, least, most);
  if (read) value = read.value;
  return static_cast<bool>(read);
}

constexpr std::int64_t anyId = std::numeric_limits<std::int64_t>::min();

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
  // The sign is taken after rounding, so a tiny negative value that rounds to zero gets no minus.
  const bool negative = units < 0;
  if (negative) units = -units;
  const auto digit = [&] {
    *--start = static_cast<char>('0' + units % 10);
    units /= 10;
  };
  // The digits are written from the right: 47.138165 is 471381650 units, giving "1381650", then
  // the point, then "47". The loop after the point runs at least once, so 0.5 becomes "0.5000000".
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
    if (!storedNumber(osm.substr(1), entry.osmId, anyId) ||
        !storedNumber(field(line, '\t'), entry.lat, -90.0, 90.0) ||
        !storedNumber(field(line, '\t'), entry.lon, -180.0, 180.0)) {
      continue;
    }
    each(entry);
  }
}

std::vector<std::pair<double, double>> linePoints(std::string_view line) {
  std::vector<std::pair<double, double>> points;
  while (!line.empty()) {
    std::string_view point = field(line, ',');
    double lat = 0, lon = 0;
    if (storedNumber(field(point, ' '), lat, -90.0, 90.0) &&
        storedNumber(point, lon, -180.0, 180.0)) {
      points.emplace_back(lat, lon);
    }
  }
  return points;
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
    // A step below 1 would never reach the way's last number.
    const long anyNumber = std::numeric_limits<long>::min();
    if (!storedNumber(field(line, '\t'), entry.first, anyNumber) ||
        !storedNumber(field(line, '\t'), entry.last, anyNumber) ||
        !storedNumber(field(line, '\t'), entry.step, 1L) ||
        !storedNumber(field(line, '\t'), entry.osmId, anyId)) {
      continue;
    }
    entry.line = line;
    if (entry.first <= number && number <= entry.last) each(entry);
  }
}

}  // namespace pelsund
