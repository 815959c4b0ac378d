#include "dossier_reader.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "dossier/end_of_text_advice.h"
#include "dossier/line_end_advice.h"
#include "dossier/record_boundary.h"
#include "failure/fatal_error.h"
#include "files/input_line.h"
#include "files/text_file.h"
#include "platform/posix_file_system.h"
#include "text/cp437.h"
#include "text/string_pool.h"
#include "text/text.h"
#include "utf8_text.h"

namespace tarvek::exporter {
namespace {

constexpr std::string_view accuracyKey = "geogenauigkeit: ";
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

/// A value of a position line and where it stands.
struct PositionLine {
  std::string value;
  std::size_t line = 0;
};

/// A dossier's text in UTF-8.
std::string inUtf8(std::string_view text, Encoding encoding) {
  return encoding == Encoding::cp437 ? cp437ToUtf8(text) : validUtf8(text);
}

/// Whether all of `text` is a number that `std::from_chars` reads into `value`.
template <typename Number, typename... Format>
bool readsWhole(std::string_view text, Number& value, Format... format) {
  const char* end = text.data() + text.size();
  const auto read = std::from_chars(text.data(), end, value, format...);
  return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

/// Builds one record from its trimmed lines, with the key rules the record scanner applies.
class RecordBuilder {
 public:
  RecordBuilder(const std::string& path, const RecordKeys& keys, Transcoding transcoding)
      : path_(path),
        transcoding_(transcoding),
        keysHeld_(!keys.description.empty()),
        name_(keys.description),
        address_(keys.address),
        geocodedAddress_(keys.geocodedAddress) {}

  void take(std::string_view trimmed, std::size_t lineNumber) {
    const KeyedLine line(trimmed);
    const std::size_t colon = firstColonBlank(trimmed);
    if (colon == std::string_view::npos || colon == 0) return;  // no key: a comment, say
    if (record_.firstLine == 0) record_.firstLine = lineNumber;
    if (!keysHeld_.complete())
      keysHeld_.note(trimmed, address_.carriedBy(line), name_.carriedBy(line));
    bool ownPlace = false;
    const auto capture = [&](const KeyText& key, auto&& store) {
      if (key.carriedBy(line)) {
        store(key.valueOf(line));
        ownPlace = true;
      }
    };
    capture(name_, [&](std::string_view v) { captured_.name = trimBoth(v); });
    capture(address_, [&](std::string_view v) { captured_.address = trimBoth(v); });
    capture(geocodedAddress_, [&](std::string_view v) { captured_.geocodedAddress = trimBoth(v); });
    capture(latitude_, [&](std::string_view v) { captured_.latitude = {Text(v), lineNumber}; });
    capture(longitude_, [&](std::string_view v) { captured_.longitude = {Text(v), lineNumber}; });
    capture(accuracy_, [&](std::string_view v) { captured_.accuracy = {Text(v), lineNumber}; });
    if (ownPlace) return;
    const std::string_view key = trimmed.substr(0, colon);
    const std::string folded = lowerAscii(key);
    const std::string value = text(trimBoth(trimmed.substr(colon + 2)));
    for (OtherKey& other : record_.others) {
      if (other.folded == folded) {
        other.value = value;
        return;
      }
    }
    record_.others.push_back({folded, text(key), value});
  }

  /// Hands the record on, if it holds a key line, and starts the next one.
  void finish(RecordSink& sink) {
    if (record_.firstLine != 0) settle(sink);
    record_ = ExportRecord();
    captured_ = Captured();
  }

  const KeysHeld& keysHeld() const noexcept { return keysHeld_; }

 private:
  /// The values of the keys with a place of their own, as the record's lines give them.
  struct Captured {
    std::string name;
    std::string address;
    std::optional<std::string> geocodedAddress;
    std::optional<PositionLine> latitude;
    std::optional<PositionLine> longitude;
    std::optional<PositionLine> accuracy;
  };

  void settle(RecordSink& sink) {
    record_.name = text(captured_.name);
    record_.address = text(captured_.address);
    // A position counts for the address it was found for; the address may have changed since.
    const bool positioned = captured_.geocodedAddress && !captured_.address.empty() &&
                            *captured_.geocodedAddress == captured_.address;
    if (positioned) {
      if (const auto fault = placeRecord()) {
        sink.skip(record_.firstLine, *fault);
        return;
      }
    }
    sink.take(record_);
  }

  /// Sets the record's position and accuracy from its lines; what keeps them from being read,
  /// if anything.
  std::optional<std::string> placeRecord() {
    if (!captured_.latitude || !captured_.longitude) {
      return captured_.latitude ? "it has a GeoBreite but no GeoLaenge line"
                                : "it has no GeoBreite line";
    }
    const auto latitude = degrees(*captured_.latitude, "GeoBreite", 90);
    if (!latitude) return "GeoBreite " + shown(captured_.latitude->value) + " is not a number";
    const auto longitude = degrees(*captured_.longitude, "GeoLaenge", 180);
    if (!longitude) return "GeoLaenge " + shown(captured_.longitude->value) + " is not a number";
    if (captured_.accuracy) {
      int accuracy = 0;
      if (!readsWhole(trimBoth(captured_.accuracy->value), accuracy) || accuracy < 0) {
        return "GeoGenauigkeit " + shown(captured_.accuracy->value) + " is not a whole number";
      }
      record_.accuracy = accuracy;
    }
    record_.position = Position{*latitude, *longitude};
    return std::nullopt;
  }

  /// The value of a position line in degrees; none when it is no plain decimal number. Raises
  /// `ExportError` for a number beyond `limit` either way.
  std::optional<double> degrees(const PositionLine& line, std::string_view key,
                                double limit) const {
    const std::string_view digits = trimBoth(line.value);
    double value = 0;
    if (!readsWhole(digits, value, std::chars_format::fixed) || !std::isfinite(value)) {
      return std::nullopt;
    }
    if (std::fabs(value) > limit) {
      throw ExportError(path_ + ":" + std::to_string(line.line) + ": " + std::string(key) + " " +
                        shown(digits) + " is out of range (-" + coordinateText(limit) + " to " +
                        coordinateText(limit) + ")");
    }
    return value;
  }

  std::string text(std::string_view dossierText) const {
    if (transcoding_.output == Encoding::cp437) return std::string(dossierText);
    return inUtf8(dossierText, transcoding_.dossier);
  }

  /// A dossier's text as a diagnostic quotes it: on one line, and no control sequence.
  std::string shown(std::string_view dossierText) const {
    return "\"" + escapeControlBytes(inUtf8(dossierText, transcoding_.dossier)) + "\"";
  }

  const std::string& path_;
  Transcoding transcoding_;
  KeysHeld keysHeld_;
  KeyText name_;
  KeyText address_;
  KeyText geocodedAddress_;
  KeyText latitude_{RecordKeys::latitude};
  KeyText longitude_{RecordKeys::longitude};
  KeyText accuracy_{accuracyKey};
  ExportRecord record_;
  Captured captured_;
};

/// Hands each line of the dossier at `path` after its separator line to `take`, with its number
/// and the separator; raises `ExportError` for a dossier that cannot be read.
void forEachLine(const std::string& path,
                 const std::function<void(std::string_view line, std::size_t number,
                                          std::string_view separator, bool atEnd)>& take) {
  PosixFileSystem fileSystem;
  StringPool pool;
  try {
    TextFile file(fileSystem, pool, FileKind::input, path);
    if (file.startsWithLineFeedsOnly()) throw ExportError(lineFeedsOnlyRefusal(path));
    if (const auto endOfText = file.findEarlyEndOfText()) {
      throw ExportError(earlyEndOfTextRefusal(path, endOfText->line, endOfText->offset));
    }
    if (file.atEnd()) return;
    InputLine line(pool);
    file.readLine(line);
    // The separator line is kept as read, untrimmed; a UTF-8 byte-order mark is an editor's,
    // dropped as Tarvek drops it.
    std::string separator(line.view());
    if (separator.starts_with(utf8ByteOrderMark)) separator.erase(0, utf8ByteOrderMark.size());
    for (std::size_t number = 2; !file.atEnd(); ++number) {
      file.readLine(line);
      take(line.view(), number, separator, file.atEnd());
    }
  } catch (const FatalError& failure) {
    throw ExportError(failure.diagnostic());
  }
}

}  // namespace

Encoding dossierEncoding(const std::string& path, InputEncoding asked) {
  if (asked == InputEncoding::cp437) return Encoding::cp437;
  bool multiByte = false;
  std::size_t firstInvalid = 0;
  const auto judge = [&](std::string_view text, std::size_t number) {
    const Utf8Verdict verdict = judgeUtf8(text);
    if (verdict == Utf8Verdict::notUtf8 && firstInvalid == 0) firstInvalid = number;
    multiByte = multiByte || verdict == Utf8Verdict::utf8;
  };
  forEachLine(path,
              [&](std::string_view line, std::size_t number, std::string_view separator, bool) {
                if (number == 2) judge(separator, 1);
                if (firstInvalid == 0) judge(line, number);
              });
  if (asked == InputEncoding::utf8 && firstInvalid != 0) {
    // Read on, its umlauts would be written as U+FFFD: the records' text lost in every output.
    throw ExportError(path + ":" + std::to_string(firstInvalid) +
                      ": the line is not UTF-8, as --input-encoding utf-8 would have it; "
                      "nothing written (without the option the dossier is read as CP437)");
  }
  return asked == InputEncoding::utf8 || (firstInvalid == 0 && multiByte) ? Encoding::utf8
                                                                          : Encoding::cp437;
}

KeysHeld readDossier(const std::string& path, const RecordKeys& keys, Transcoding transcoding,
                     RecordSink& sink) {
  RecordBuilder builder(path, keys, transcoding);
  forEachLine(
      path, [&](std::string_view line, std::size_t number, std::string_view separator, bool atEnd) {
        const std::string_view trimmed = trimBoth(line);
        const LineRole role = roleOfLine(trimmed, separator, atEnd);
        if (role.inRecord) builder.take(trimmed, number);
        if (role.endsRecord) builder.finish(sink);
      });
  return builder.keysHeld();
}

}  // namespace tarvek::exporter
