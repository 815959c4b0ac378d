#include "sources/gazetteer.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

#include "address/keys.h"
#include "address/normalise.h"
#include "cache/derived_database.h"
#include "data_error.h"
#include "settings/number_reading.h"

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

// Parses one data line into `address` and `answer`; returns the reason when it is malformed.
std::optional<std::string> parseLine(std::string_view line, std::string& address, Answer& answer) {
  const auto fields = splitAtTabs(line);
  if (fields.size() < 3 || fields.size() > 4) {
    return "expected address, latitude, longitude and an optional accuracy separated by tabs";
  }
  address = normaliseAddress(fields[0]);
  if (address.empty()) return "empty address";
  // Files written by spreadsheets and other programs may use an exponent, and blanks around a
  // tab.
  const auto latitude = readNumber(withoutBlanks(fields[1]), -90.0, 90.0, DecimalForm::exponent);
  if (!latitude) return "latitude is not " + numberRange(-90.0, 90.0);
  const auto longitude = readNumber(withoutBlanks(fields[2]), -180.0, 180.0, DecimalForm::exponent);
  if (!longitude) return "longitude is not " + numberRange(-180.0, 180.0);
  int accuracy = addressAccuracy;
  if (fields.size() == 4) {
    const auto given = readNumber(withoutBlanks(fields[3]), lowestAccuracy, highestAccuracy);
    if (!given) return "accuracy is not " + numberRange(lowestAccuracy, highestAccuracy);
    accuracy = given.value;
  }
  answer = foundAt(latitude.value, longitude.value, accuracy);
  return std::nullopt;
}

constexpr int gazetteerTablesVersion = 1;

// FNV-1a, so that a file's cache keeps its name from one build of pelsund to the next.
std::string pathDigest(std::string_view path) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

void writeTables(Database& db, std::istream& in) {
  db.execute(
      "CREATE TABLE entries(address TEXT PRIMARY KEY, latitude REAL NOT NULL,"
      " longitude REAL NOT NULL, accuracy INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE TABLE problems(line INTEGER NOT NULL, reason TEXT NOT NULL);");
  Statement entry(db, "INSERT OR IGNORE INTO entries VALUES (?1, ?2, ?3, ?4)");
  Statement problem(db, "INSERT INTO problems VALUES (?1, ?2)");
  std::string line;
  for (std::int64_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = withoutBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    std::string address;
    Answer answer;
    if (const auto reason = parseLine(line, address, answer)) {
      problem.bind(1, lineNumber).bind(2, *reason).run();
      continue;
    }
    entry.bind(1, address).bind(2, answer.latitude).bind(3, answer.longitude);
    entry.bind(4, std::int64_t{answer.accuracy}).run();
  }
}

}  // namespace

Gazetteer::Gazetteer(std::unique_ptr<Database> db, std::string_view sourceName,
                     std::ostream& diagnostics)
    : db_(std::move(db)),
      find_(*db_, "SELECT latitude, longitude, accuracy FROM entries WHERE address = ?1") {
  Statement problems(*db_, "SELECT line, reason FROM problems ORDER BY rowid");
  while (problems.step()) {
    diagnostics << "pelsund: " << sourceName << ':' << problems.integer(0) << ": "
                << problems.text(1) << "; line skipped\n";
  }
}

std::unique_ptr<Gazetteer> Gazetteer::parse(std::istream& in, std::string_view sourceName,
                                            std::ostream& diagnostics) {
  auto db = std::make_unique<Database>(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  db->execute("BEGIN");
  writeTables(*db, in);
  db->execute("COMMIT");
  return std::unique_ptr<Gazetteer>(new Gazetteer(std::move(db), sourceName, diagnostics));
}

std::unique_ptr<Gazetteer> Gazetteer::load(const std::string& path, bool mustExist,
                                           const std::string& cacheDirectory,
                                           std::ostream& diagnostics) {
  std::error_code status;
  const bool exists = std::filesystem::exists(path, status);
  if (!exists && !mustExist && !status) return nullptr;
  if (std::filesystem::is_directory(path, status)) {
    throw DataError("gazetteer " + path + " is a directory");
  }
  const std::string file = std::filesystem::weakly_canonical(path, status).string();
  const std::string recipe = "gazetteer " + std::to_string(gazetteerTablesVersion) +
                             ", normaliser " + std::to_string(normaliserVersion) + ", " + file;
  std::unique_ptr<Database> db = openDerived(
      cacheDirectory, "gazetteer-" + pathDigest(file) + ".db", recipe, [&](Database& into) {
        const SourceFile before = describeFile(file);
        std::ifstream in(file, std::ios::binary);
        if (!in) throw DataError("cannot read gazetteer " + path + ": " + std::strerror(errno));
        writeTables(into, in);
        if (in.bad()) throw DataError("cannot read gazetteer " + path + ": read error");
        return std::vector<SourceFile>{before};
      });
  return std::unique_ptr<Gazetteer>(new Gazetteer(std::move(db), path, diagnostics));
}

std::optional<Answer> Gazetteer::find(std::string_view normalised) {
  find_.bind(1, normalised);
  if (!find_.step()) return std::nullopt;
  const Answer answer = foundAt(find_.real(0), find_.real(1), static_cast<int>(find_.integer(2)));
  find_.run();
  return answer;
}

}  // namespace pelsund
