#include "builder/xml_object_filter.h"

#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "data_error.h"
#include "settings/number_reading.h"

namespace pelsund {
namespace {

// Longer markups are no OpenStreetMap data: a tag is a few dozen bytes.
constexpr std::size_t longestMarkup = std::size_t{64} << 20;
// Objects larger than this (a way of a million nodes takes about 25 MB) are passed on without
// being held, and so without being checked.
constexpr std::size_t largestObject = std::size_t{64} << 20;

// Where the markup starting at `at` (a '<') ends, one past its '>'; npos when it is not whole.
std::size_t markupEnd(std::string_view text, std::size_t at) {
  const auto past = [&](std::string_view end, std::size_t from) {
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? found : found + end.size();
  };
  const std::string_view rest = text.substr(at);
  if (rest.size() < 9 && (std::string_view("<!--").starts_with(rest.substr(0, 4)) ||
                          std::string_view("<![CDATA[").starts_with(rest))) {
    return std::string_view::npos;  // too short yet to tell
  }
  if (rest.starts_with("<!--")) return past("-->", at + 4);
  if (rest.starts_with("<![CDATA[")) return past("]]>", at + 9);
  if (rest.starts_with("<?")) return past("?>", at + 2);
  char quote = 0;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The name of the element a start or end tag names.
std::string_view elementName(std::string_view tag) {
  std::size_t start = tag[1] == '/' ? 2 : 1;
  std::size_t end = start;
  while (end < tag.size() && !isBlank(tag[end]) && tag[end] != '/' && tag[end] != '>') ++end;
  return tag.substr(start, end - start);
}

// The raw value of the attribute `name` of a start tag; none when it has none.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 1 + elementName(tag).size();
  while (i < tag.size()) {
    while (i < tag.size() && (isBlank(tag[i]) || tag[i] == '/' || tag[i] == '>')) ++i;
    const std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !isBlank(tag[i]) && tag[i] != '>') ++i;
    const std::string_view found = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && isBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && isBlank(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const char quote = tag[i++];
    const std::size_t valueEnd = tag.find(quote, i);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    if (found == name) return tag.substr(i, valueEnd - i);
    i = valueEnd + 1;
  }
  return std::nullopt;
}

// The bytes of `raw` once its character references are read as the parser reads them.
std::size_t decodedLength(std::string_view raw) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::size_t end = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      ++length;
      continue;
    }
    const std::string_view reference = raw.substr(i + 1, end - i - 1);
    if (reference.starts_with('#')) {
      const bool hex = reference.size() > 1 && (reference[1] == 'x' || reference[1] == 'X');
      // A reference that names no character is the parser's to refuse; counted at its longest.
      const auto code =
          readWholeNumber(reference.substr(hex ? 2 : 1), 0UL, 0x10FFFFUL, hex ? 16 : 10);
      length += !code                  ? 4
                : code.value < 0x80    ? 1
                : code.value < 0x800   ? 2
                : code.value < 0x10000 ? 3
                                       : 4;
    } else {
      ++length;
    }
    i = end;
  }
  return length;
}

// Whether `raw` reads as a coordinate as the parser reads it, and lies on the earth.
bool goodCoordinate(std::string_view raw, bool latitude) {
  const std::string value(raw);
  try {
    osmium::Location location;
    if (latitude) {
      location.set_lat(value.c_str());
      return std::abs(location.lat_without_check()) <= 90;
    }
    location.set_lon(value.c_str());
    return std::abs(location.lon_without_check()) <= 180;
  } catch (const osmium::invalid_location&) {
    return false;
  }
}

// Whether a way's node reference carries no location, or one on the earth.
bool goodLocation(std::string_view tag) {
  const auto lat = attribute(tag, "lat"), lon = attribute(tag, "lon");
  return (!lat || goodCoordinate(*lat, true)) && (!lon || goodCoordinate(*lon, false));
}

bool tooLong(const std::optional<std::string_view>& raw) {
  return raw && decodedLength(*raw) > osmium::max_osm_string_length;
}

}  // namespace

void XmlObjectFilter::countLines(std::string_view text) {
  line_ += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

void XmlObjectFilter::text(std::string_view bytes) {
  if (objectName_.empty() || !holding_) {
    sink_(bytes);
  } else {
    object_ += bytes;
  }
  countLines(bytes);
}

void XmlObjectFilter::markup(std::string_view tag) {
  const bool element = tag.size() > 1 && tag[1] != '!' && tag[1] != '?';
  const bool closing = element && tag[1] == '/';
  const bool empty = element && !closing && tag.ends_with("/>");
  const std::string_view name = element ? elementName(tag) : std::string_view();
  if (objectName_.empty()) {
    if (!element || closing || (name != "node" && name != "way" && name != "relation")) {
      text(tag);
      return;
    }
    objectName_ = name;
    objectId_ = attribute(tag, "id").value_or("?");
    objectLine_ = line_;
    depth_ = 0;
    holding_ = true;
    problem_.clear();
    object_.clear();
    if (name == "node" && (!goodCoordinate(attribute(tag, "lat").value_or("0"), true) ||
                           !goodCoordinate(attribute(tag, "lon").value_or("0"), false))) {
      problem_ = "a coordinate off the earth";
    }
  } else if (element && !closing && problem_.empty()) {
    if (name == "tag" && (tooLong(attribute(tag, "k")) || tooLong(attribute(tag, "v")))) {
      problem_ = "a tag longer than 1024 bytes";
    } else if (name == "member" && tooLong(attribute(tag, "role"))) {
      problem_ = "a member role longer than 1024 bytes";
    } else if (name == "nd" && !goodLocation(tag)) {
      problem_ = "a coordinate off the earth";  // of a node location the way carries
    }
  }
  text(tag);
  if (holding_ && object_.size() > largestObject) {
    sink_(object_);
    object_.clear();
    holding_ = false;
  }
  if (element && !closing && !empty) ++depth_;
  if (closing) --depth_;
  if (depth_ <= 0) endObject();
}

void XmlObjectFilter::endObject() {
  if (!problem_.empty() && holding_) {
    skipped_(objectLine_, objectName_ + " " + objectId_ + ": " + problem_);
  } else if (holding_) {
    sink_(object_);
  }
  object_.clear();
  objectName_.clear();
}

void XmlObjectFilter::feed(std::string_view bytes) {
  pending_ += bytes;
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const std::size_t open = rest.find('<');
    if (open == std::string_view::npos) {
      text(rest);
      rest = {};
      break;
    }
    if (open > 0) text(rest.substr(0, open));
    rest.remove_prefix(open);
    const std::size_t end = markupEnd(rest, 0);
    if (end == std::string_view::npos) {
      if (rest.size() > longestMarkup) throw DataError("a markup longer than 64 MiB");
      break;
    }
    markup(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  pending_.erase(0, pending_.size() - rest.size());
}

void XmlObjectFilter::finish() {
  if (!pending_.empty()) text(pending_);
  pending_.clear();
  if (!objectName_.empty()) {
    // Not closed: passed on for the reader to refuse.
    if (holding_) sink_(object_);
    object_.clear();
    objectName_.clear();
  }
}

}  // namespace pelsund
