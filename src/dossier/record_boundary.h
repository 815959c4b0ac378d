#pragma once

#include <string_view>

namespace tarvek {

/// What one line of a dossier, read after the separator line, is to the record it stands in.
/// Tarvek's record scanner and tarvek-export both read records by this one rule.
struct LineRole {
  /// Whether the line belongs to the record: it is kept and examined for keys.
  bool inRecord;
  /// Whether the record ends with this line.
  bool endsRecord;
};

/// The role of a line as read, given as `trimmed`, the line without blanks at its ends (the
/// form every record rule applies to), `atEnd` telling whether the input was at its end right
/// after the read. A line that trims to `separatorLine` ends the record and belongs to none. The
/// last line of the input ends the record too, after belonging to it when it holds more than
/// blanks and is no separator line (a dossier whose last line has no line end loses nothing).
inline LineRole roleOfLine(std::string_view trimmed, std::string_view separatorLine, bool atEnd) {
  const bool isSeparator = trimmed == separatorLine;
  return {!isSeparator && !(atEnd && trimmed.empty()), isSeparator || atEnd};
}

}  // namespace tarvek
