#pragma once

#include <string_view>

#include "text/text.h"

namespace tarvek {

/// What one line of a dossier, read after the separator line, is to the record it stands in.
struct LineRole {
  /// The line without blanks at its ends: the form every record rule applies to.
  std::string_view trimmed;
  /// Whether the line belongs to the record: it is kept and examined for keys.
  bool inRecord;
  /// Whether the record ends with this line.
  bool endsRecord;
};

/// The role of `line` as read, `atEnd` telling whether the input was at its end right after
/// the read. A line that trims to `separatorLine` ends the record and belongs to none. The last
/// line of the input ends the record too, after belonging to it when it holds more than blanks
/// and is no separator line (a dossier whose last line has no line end loses nothing).
inline LineRole roleOfLine(std::string_view line, std::string_view separatorLine, bool atEnd) {
  const std::string_view trimmed = trimBoth(line);
  const bool isSeparator = trimmed == separatorLine;
  return {trimmed, !isSeparator && !(atEnd && trimmed.empty()), isSeparator || atEnd};
}

}  // namespace tarvek
