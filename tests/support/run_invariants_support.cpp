#include "support/run_invariants.h"

#include <algorithm>
#include <cstdlib>

namespace tarvek::testsupport {

namespace {

constexpr char ctrlZ = '\x1A';
const std::string lineEnd = "\r\n";

std::string trimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::string lower(std::string_view s) {
  std::string result(s);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return result;
}

/// The address a trimmed line gives for key `column`, or nullopt when it carries none.
std::optional<std::string> addressOf(const std::string& line, const std::string& column) {
  const std::string key = column + ": ";
  if (line.size() < key.size() || lower(line.substr(0, key.size())) != key) return std::nullopt;
  return trimBlanks(line.substr(line.find(": ") + 2));
}

/// Fields 2 to 4 of an answer line: accuracy, latitude, and everything after the third comma.
std::vector<std::string> positionFields(std::string answer) {
  std::vector<std::string> fields;
  answer = answer.substr(std::min(answer.size(), answer.find(',') + 1));
  for (int i = 0; i < 2; ++i) {
    const std::size_t comma = answer.find(',');
    fields.push_back(answer.substr(0, comma));
    answer = comma == std::string::npos ? "" : answer.substr(comma + 1);
  }
  fields.push_back(answer);
  return fields;
}

/// The four lines an accepted record gains for `address`, in the order they are written.
std::vector<std::string> positionLines(const RunModel& model, const std::string& address) {
  const std::vector<std::string> fields = positionFields(model.answerLineFor(address));
  return {"GeoGenauigkeit: " + fields[0], "GeoBreite: " + fields[1], "GeoLaenge: " + fields[2],
          "Geo" + model.column + ": " + address};
}

/// The separator line of a dossier read as `lines`: a UTF-8 byte-order mark at the very start
/// is no byte of it.
std::string separatorOf(const std::vector<std::string>& lines) {
  return lines[0].starts_with("\xEF\xBB\xBF") ? lines[0].substr(3) : lines[0];
}

std::string fileOf(const ObservedRun& run, const std::string& name) {
  const auto it = run.filesAfter.find(name);
  return it == run.filesAfter.end() ? std::string() : it->second;
}

/// The lines "tarvek.out" must hold after `run`, given the marks it showed: every record's
/// lines, the position lines of each accepted one, its separator. nullopt when the marks do
/// not fit the records with an address.
std::optional<std::vector<std::string>> copyLines(const ObservedRun& run, const RunModel& model,
                                                  const RunSummary& summary) {
  const std::vector<std::string> lines = readLines(fileOf(run, "tarvek.ein"));
  if (lines.size() < 2) return std::nullopt;
  const std::string separator = separatorOf(lines);
  std::vector<std::string> copy = {separator};
  std::optional<std::string> address;
  std::size_t mark = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line = trimBlanks(lines[i]);
    const bool last = i + 1 == lines.size();
    // The last line is an ordinary one too unless it is empty: a dossier whose last line has
    // no line end loses nothing.
    if (line != separator && !(last && line.empty())) {
      copy.push_back(line);
      if (auto value = addressOf(line, model.column); value && !value->empty()) address = value;
      if (!last) continue;
    }
    if (address) {
      if (mark == summary.marks.size()) return std::nullopt;
      if (summary.marks[mark++] == '+') {
        for (std::string& written : positionLines(model, *address)) {
          copy.push_back(std::move(written));
        }
      }
    }
    copy.push_back(separator);
    address.reset();
  }
  if (mark != summary.marks.size()) return std::nullopt;
  return copy;
}

}  // namespace

std::string dossierAfterAppend(std::string_view dossier, std::size_t written) {
  std::string result(dossier);
  std::size_t at = result.size();
  for (std::size_t i = result.size() > 128 ? result.size() - 128 : 0; i < result.size(); ++i) {
    if (result[i] == ctrlZ) {
      at = i;
      break;
    }
  }
  const std::string bytes = lineEnd.substr(0, written);
  if (result.size() < at + bytes.size()) result.resize(at + bytes.size());
  result.replace(at, bytes.size(), bytes);
  return result;
}

bool refusedAsTooShort(std::string_view dossier) { return dossier.size() <= 2; }

bool refusedForTextBehindCtrlZ(std::string_view dossier) {
  const std::size_t first = dossier.find(ctrlZ);
  if (first == std::string_view::npos) return false;
  for (std::size_t i = first; i < dossier.size(); ++i) {
    if (dossier[i] != ctrlZ) return true;
  }
  return false;
}

std::vector<std::string> readLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(ctrlZ));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    bool afterLineFeed = false;
    bool ended = false;
    while (i < bytes.size() && !ended) {
      const char c = bytes[i++];
      if (c == '\r' && !afterLineFeed) {
        if (i < bytes.size() && bytes[i] == '\n') ++i;
        ended = true;
      } else {
        if (c != '\0') line += c;
        afterLineFeed = c == '\n';
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::optional<RunSummary> parseSummary(std::string_view console) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < console.size()) {
    const std::size_t end = console.find(lineEnd, at);
    if (end == std::string_view::npos) return std::nullopt;
    lines.emplace_back(console.substr(at, end - at));
    at = end + 2;
  }
  const std::vector<std::string> labels = {" old entries.", " new entries.", " not found.",
                                           " total entries."};
  if (lines.size() < 6) return std::nullopt;
  long counts[4];
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string& line = lines[lines.size() - 4 + k];
    if (!line.ends_with(labels[k])) return std::nullopt;
    counts[k] = std::strtol(line.c_str(), nullptr, 10);
  }
  RunSummary summary{counts[0], counts[1], counts[2], counts[3], {}};
  // The marks stand between the second settings line and the summary, 80 to a line.
  std::size_t first = lines.size() - 4;
  while (first > 0 && !lines[first - 1].starts_with("Name: ")) --first;
  for (std::size_t k = first; k < lines.size() - 4; ++k) summary.marks += lines[k];
  return summary;
}

std::string brokenPromise(const ObservedRun& run, const RunModel& model) {
  const std::string dossier = fileOf(run, "tarvek.ein");
  if (dossier != dossierAfterAppend(run.dossierBefore)) {
    return "tarvek.ein is not the input plus one appended line end";
  }
  const std::optional<RunSummary> summary = parseSummary(run.console);
  if (!summary) return "no summary at the end of the console output";
  const auto count = [&](char mark) {
    return static_cast<long>(std::count(summary->marks.begin(), summary->marks.end(), mark));
  };
  if (summary->oldEntries != summary->total - summary->newEntries) return "old != total - new";
  if (summary->newEntries + summary->notFound + count('o') != summary->total) {
    return "new + not found + reused != total";
  }
  if (count('+') != summary->newEntries || count('~') + count('-') != summary->notFound ||
      static_cast<long>(summary->marks.size()) != summary->total) {
    return "the progress marks do not match the counts: " + summary->marks;
  }
  if (static_cast<long>(run.asked.size()) != summary->total - count('o')) {
    return "the geocoder was not asked once for every record it settled";
  }

  const std::optional<std::vector<std::string>> copy = copyLines(run, model, *summary);
  if (!copy) return "the records of the input do not match the progress marks";
  std::string expected;
  for (const std::string& line : *copy) expected += line + lineEnd;
  const std::string out = fileOf(run, "tarvek.out");
  if (out != expected) {
    const auto differ = std::mismatch(out.begin(), out.end(), expected.begin(), expected.end());
    const std::size_t at = static_cast<std::size_t>(differ.first - out.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "tarvek.out differs from the records of the input at byte " + std::to_string(at) +
           ": it holds \"" + out.substr(from, 80) + "\" where \"" + expected.substr(from, 80) +
           "\" was due";
  }
  return {};
}

bool outputRereadsAsWritten(const ObservedRun& run, const RunModel& model) {
  const std::optional<RunSummary> summary = parseSummary(run.console);
  if (!summary) return false;
  const std::optional<std::vector<std::string>> copy = copyLines(run, model, *summary);
  return copy && readLines(fileOf(run, "tarvek.out")) == *copy;
}

std::vector<std::string> askedAgain(const ObservedRun& first, const RunModel& model) {
  const std::optional<RunSummary> summary = parseSummary(first.console);
  std::vector<std::string> again;
  const std::vector<std::string> lines = readLines(fileOf(first, "tarvek.ein"));
  if (!summary || lines.empty()) return again;
  const std::string separator = separatorOf(lines);
  // A written position line that equals the separator ends the record in the copy before its
  // "Geo" address line is read, so the next run finds no stored address for it.
  const auto cutInTheCopy = [&](const std::string& address) {
    const std::vector<std::string> written = positionLines(model, address);
    return std::any_of(written.begin(), written.end(),
                       [&](const std::string& line) { return trimBlanks(line) == separator; });
  };
  std::size_t call = 0;
  for (char mark : summary->marks) {
    if (mark == 'o' || call == first.asked.size()) continue;
    const std::string& address = first.asked[call];
    if (mark != '+' || cutInTheCopy(address)) again.push_back(address);
    ++call;
  }
  return again;
}

}  // namespace tarvek::testsupport
