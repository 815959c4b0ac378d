#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::testsupport {

// An independent model of what a run promises, for checking many runs at once (the property
// test and the whole-run fuzz target). It is written plainly, byte by byte, on purpose: it
// shares no code with the program it checks.

/// `dossier` after the run's appended line end: CR LF written over the first Ctrl-Z among its
/// last 128 bytes (nothing cut behind it), else at its end. With `written` below 2, only that
/// many bytes of the CR LF (a write cut short).
std::string dossierAfterAppend(std::string_view dossier, std::size_t written = 2);

/// Whether the input check refuses `dossier` as too short to hold a record: 2 bytes or less
/// (the probe's size, before the run appends anything). The run then ends with exit status 1,
/// and the dossier is left as it was, the only file of the directory.
bool refusedAsTooShort(std::string_view dossier);

/// Whether the input check refuses `dossier` (one not too short) because a byte other than
/// Ctrl-Z follows its first Ctrl-Z. The run then ends with exit status 1, and the dossier is
/// left as it was, the only file of the directory.
bool refusedForTextBehindCtrlZ(std::string_view dossier);

/// The lines a reader gets from `bytes`: a CR (with an LF right behind it) ends a line unless
/// it directly follows an LF in the file, an LF is ordinary, NUL bytes are dropped, and the
/// text ends at the first Ctrl-Z. A last line needs no line end.
std::vector<std::string> readLines(std::string_view bytes);

/// The four summary counts and the progress marks of a run that ended normally.
struct RunSummary {
  long oldEntries = 0;
  long newEntries = 0;
  long notFound = 0;
  long total = 0;
  std::string marks;
};

/// The summary of a redirected console output that ends with it; nullopt when there is none.
std::optional<RunSummary> parseSummary(std::string_view console);

/// What one run did, as the checks below need it.
struct ObservedRun {
  /// "tarvek.ein" before the run.
  std::string dossierBefore;
  /// Every file of the run's directory after it, by name.
  std::map<std::string, std::string> filesAfter;
  std::string console;
  int exitStatus = -1;
  /// The addresses the geocoder was asked for, in order.
  std::vector<std::string> asked;
};

/// The address key (lower case, e.g. "adresse") and the geocoder's answer line for an address.
struct RunModel {
  std::string column;
  std::function<std::string(const std::string& address)> answerLineFor;
};

/// The first promise a run that ended with exit status 0 broke, or "" when it kept them all:
/// "tarvek.ein" is the input plus the appended line end; old = total - new and
/// new + not found + reused = total; one mark per record with an address and one geocoder call
/// per mark but "o"; and "tarvek.out" holds every record of the input in order, each followed
/// by its separator line, with the four position lines of each accepted record (the last line
/// read counts as a record line unless it is empty).
std::string brokenPromise(const ObservedRun& run, const RunModel& model);

/// Whether a second run over this run's "tarvek.out" reads the very lines this one wrote
/// (false when a line ends in an LF, which then merges with the line end behind it).
bool outputRereadsAsWritten(const ObservedRun& run, const RunModel& model);

/// The addresses a second run over the first run's "tarvek.out" must ask for, in order: those
/// the first asked for and did not accept, and those it accepted whose written position lines
/// hold one equal to the separator line (which ends the record in the copy before its "Geo"
/// address line). The position keys are taken to differ from the address keys.
std::vector<std::string> askedAgain(const ObservedRun& first, const RunModel& model);

}  // namespace tarvek::testsupport
