#include "builder/index_build.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>

#include "builder/register_reader.h"
#include "builder/town_seeks.h"
#include "data_error.h"
#include "disk/file_lock.h"
#include "disk/followed_links.h"
#include "disk/private_files.h"
#include "disk/process_ids.h"
#include "index/index_schema.h"
#include "settings/number_reading.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

// The tables that hold rows of an extract, in the column "extract".
constexpr const char* extractTables[] = {"addresses", "streets", "places", "postcodes", "pois"};

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// What an extract is known by in the index. An OpenStreetMap extract by its file name, so that a
// newer download of a region replaces the older wherever it lies; a register by its whole path,
// since registers of many regions share a file name ("statewide.csv").
std::string extractKey(const std::string& path) {
  if (!isRegisterFile(path)) return fileName(path);
  std::error_code error;
  const fs::path whole = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal().string() : whole.string();
}

std::string nowText() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Copies from the index at `old` every extract that is not about to be read again. Returns
// when those about to be read again were indexed before, by their key.
std::map<std::string, std::string> keepOtherExtracts(Database& db, const std::string& old,
                                                     const char* vfs,
                                                     const std::vector<std::string>& extracts) {
  try {
    Database existing(old, SQLITE_OPEN_READONLY, vfs);
    checkIndexVersions(existing);
  } catch (const DataError& error) {
    // Its rows cannot be kept, and it may be something else than an index: leave it be.
    throw DataError(old +
                    " is not an index of this version of pelsund; remove it or choose "
                    "another --output");
  }
  std::string renewed;
  for (const std::string& path : extracts) {
    renewed += (renewed.empty() ? "" : ", ") + quoted(extractKey(path));
  }
  TownSeeks seeks(db);
  db.execute("ATTACH DATABASE " + quoted(old) + " AS old");
  std::map<std::string, std::string> replaced;
  {
    const std::string sql =
        "SELECT name, indexed_at FROM old.extracts WHERE name IN (" + renewed + ")";
    Statement before(db, sql.c_str());
    while (before.step()) replaced.emplace(before.text(0), before.text(1));
  }
  db.execute("INSERT INTO extracts SELECT * FROM old.extracts WHERE name NOT IN (" + renewed + ")");
  for (const char* table : extractTables) {
    db.execute(std::string("INSERT INTO ") + table + " SELECT * FROM old." + table +
               " WHERE extract IN (SELECT id FROM extracts)");
  }
  // The street keys of the rows kept; those of the extracts read again come with their rows.
  db.execute(
      "INSERT INTO street_keys SELECT * FROM old.street_keys WHERE key IN (SELECT street_key "
      "FROM addresses UNION SELECT street_key FROM streets)");
  db.execute("DETACH DATABASE old");
  // The rows kept have new rowids, so their seek rows are made anew.
  seeks.add();
  return replaced;
}

std::int64_t addExtract(Database& db, const std::string& path) {
  Statement insert(db, "INSERT INTO extracts(name, indexed_at) VALUES (?, ?)");
  insert.bind(1, std::string_view(extractKey(path))).bind(2, std::string_view(nowText())).run();
  return sqlite3_last_insert_rowid(db.handle());
}

void add(ExtractCounts& total, const ExtractCounts& counts) {
  total.addresses += counts.addresses;
  total.interpolations += counts.interpolations;
  total.streets += counts.streets;
  total.places += counts.places;
  total.postcodes += counts.postcodes;
  total.areas += counts.areas;
  total.pois += counts.pois;
}

// Records in the index whose data it holds, so that its attribution follows the data: the
// OpenStreetMap notice where it holds any extract's rows, the files of the registers it holds.
// Returns whether it holds OpenStreetMap data.
bool attributeData(Database& db) {
  bool openStreetMap = false;
  std::string registers;
  Statement names(db, "SELECT name FROM extracts ORDER BY name");
  while (names.step()) {
    const std::string name = names.text(0);
    if (!isRegisterFile(name)) {
      openStreetMap = true;
    } else {
      registers += (registers.empty() ? "" : ", ") + name;
    }
  }
  std::string notice;
  if (openStreetMap) {
    notice =
        "Data (c) OpenStreetMap contributors, ODbL 1.0. This index is a derived database "
        "under the ODbL.";
  }
  if (!registers.empty()) {
    notice += (notice.empty() ? "" : " ") +
              std::string(
                  "Address registers, each under its own "
                  "licence: ") +
              registers + ".";
  }
  Statement update(db, "UPDATE meta SET value = ? WHERE key = 'attribution'");
  update.bind(1, std::string_view(notice)).run();
  return openStreetMap;
}

BuildSummary buildInto(const std::string& temporary, const std::string& output,
                       const std::vector<std::string>& extracts, FileSeam& seam,
                       const BuildLimits& limits, const BuildProgress& progress,
                       const SkippedRow& skipped) {
  const auto started = std::chrono::steady_clock::now();
  const char* vfs = seamVfsName(seam);
  BuildSummary summary;
  // Only this thread uses the connection, so it needs no lock of its own around each call.
  Database db(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
  // The file is renamed into place only when complete, so it needs neither a rollback journal
  // nor syncs while it is written: a build that dies leaves only this temporary file. Larger
  // pages and cache mean fewer writes, and a lookup still reads only a few pages.
  db.execute(
      "PRAGMA page_size = 16384; PRAGMA cache_size = -65536; PRAGMA journal_mode = OFF; "
      "PRAGMA synchronous = OFF; PRAGMA temp_store = FILE;");
  createIndexSchema(db);
  // Before the transaction: a database cannot be attached inside one.
  std::map<std::string, std::string> replaced;
  if (fs::exists(output)) replaced = keepOtherExtracts(db, output, vfs, extracts);
  db.execute("BEGIN");
  // The registers last, so that they add only what the OpenStreetMap data lacks.
  std::vector<std::string> ordered(extracts);
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const std::string& path) { return !isRegisterFile(path); });
  for (const std::string& path : ordered) {
    const std::int64_t extract = addExtract(db, path);
    IndexWriter writer(db, extract, limits);
    const std::string name = fileName(path);
    const ReadProgress shown = [&](int pass, const char* phase, std::uint64_t objects) {
      progress(name, pass, phase, objects);
    };
    if (isRegisterFile(path)) {
      RegisterSummary read{path, {}, 0, {}};
      const auto before = replaced.find(extractKey(path));
      if (before != replaced.end()) read.replaced = before->second;
      read.skipped =
          readRegister(path, writer, shown, [&](std::uint64_t line, const std::string& why) {
            if (skipped) skipped(path, line, why);
          });
      // The rows it is compared with are found by their street, postcode and town.
      createSearchIndexes(db);
      writer.leaveOutKnown();
      read.counts = writer.write();
      summary.registers.push_back(std::move(read));
    } else {
      summary.skipped +=
          readExtract(path, writer, limits, shown, [&](std::uint64_t line, const std::string& why) {
            if (skipped) skipped(path, line, why);
          });
      add(summary.counts, writer.write());
    }
    createSearchIndexes(db);
  }
  summary.openStreetMap = attributeData(db);
  db.execute("COMMIT");
  summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return summary;
}

// Where the index goes: the target of a link at `output`, so that the link stays and its target
// is renewed. Only a regular file is replaced; anything else is looked at by its status alone,
// since opening a FIFO or a device could block or read without end.
std::string indexFileAt(const std::string& output) {
  const std::string target = followLinks(output);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw DataError(output + " is not a regular file; choose another --output");
  }
  return target;
}

// Removes what builds of `index` killed before their end left behind: a temporary index or
// spill file (OUTPUT.building-PID, OUTPUT.building-PID.SUFFIX) whose process is gone. Those of a
// build still running are left alone.
void removeAbandoned(const std::string& index) {
  const fs::path path(index);
  const std::string prefix = path.filename().string() + ".building-";
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::absolute(path).parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(error)) continue;
    const std::string rest = name.substr(prefix.size());
    const auto pid = readNumber(std::string_view(rest).substr(0, rest.find('.')), 1,
                                std::numeric_limits<int>::max());
    if (!pid) continue;
    if (!processExists(pid.value)) {
      fs::remove(entry.path(), error);
    }
  }
}

}  // namespace

BuildSummary buildIndex(const std::string& requested, const std::vector<std::string>& extracts,
                        FileSeam& seam, std::size_t memory, const BuildProgress& progress,
                        const SkippedRow& skipped) {
  const std::string output = indexFileAt(requested);
  const fs::path directory = fs::absolute(output).parent_path();
  std::error_code error;
  createPrivateDirectories(directory, error);
  if (error) throw DataError("cannot create " + directory.string() + ": " + error.message());
  // Two builds of one index would each start from the old one, and the rows of the one that
  // renames first would be lost.
  long holder = 0;
  const std::unique_ptr<FileLock> lock = FileLock::take(output + ".lock", holder);
  if (!lock) {
    throw DataError(output + " is being built by " +
                    (holder > 0 ? "process " + std::to_string(holder) : "another process") +
                    "; run this build again when that one has ended");
  }
  removeAbandoned(output);
  const std::string temporary = output + ".building-" + std::to_string(currentProcessId());
  fs::remove(temporary, error);
  try {
    if (!createPrivateFile(temporary)) {
      throw DataError("cannot create " + temporary + ": " + std::strerror(errno));
    }
    const BuildLimits limits{memory, temporary, &seam};
    const BuildSummary summary =
        buildInto(temporary, output, extracts, seam, limits, progress, skipped);
    // Written without syncs, it reaches the disk only here.
    replaceFile(temporary, output, seam);
    return summary;
  } catch (...) {
    fs::remove(temporary, error);
    throw;
  }
}

}  // namespace pelsund
