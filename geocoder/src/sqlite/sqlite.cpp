#include "sqlite/sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "data_error.h"
#include "sqlite/read_ahead.h"

namespace pelsund {

Database::Database(const std::string& path, int flags, const char* vfs, const std::string& name)
    : name_(name.empty() ? path : name) {
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, vfs);
  if (code != SQLITE_OK) {
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    throw DataError("cannot open " + name_ + ": " + reason);
  }
  sqlite3_extended_result_codes(db_, 1);
}

void skipMemoryCounting() { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

namespace {

// A short call's SQLite allocations, most of them the schema's small objects, which live until
// the connection closes, are cut from one block and never given back: the C library's malloc
// and free took a sixth of a call (SQLite here is built without its own small-object pool).
// Larger or later ones come from malloc. Each starts with its size, which SQLite asks back.
constexpr std::size_t arenaSize = std::size_t{1} << 20;
constexpr std::size_t arenaLargest = 1024;
constexpr std::size_t header = 8;
alignas(16) unsigned char arena[arenaSize];
std::atomic<std::size_t> arenaUsed{0};

bool inArena(const void* block) {
  const auto* byte = static_cast<const unsigned char*>(block);
  return byte >= arena && byte < arena + arenaSize;
}

std::size_t roundUp(int size) { return (static_cast<std::size_t>(size) + 7) & ~std::size_t{7}; }

void* arenaMalloc(int size) {
  const std::size_t length = roundUp(size);
  unsigned char* start = nullptr;
  if (length <= arenaLargest) {
    const std::size_t at = arenaUsed.fetch_add(header + length, std::memory_order_relaxed);
    if (at + header + length <= arenaSize) start = arena + at;
  }
  if (start == nullptr) start = static_cast<unsigned char*>(std::malloc(header + length));
  if (start == nullptr) return nullptr;
  std::memcpy(start, &length, sizeof length);
  return start + header;
}

int arenaSizeOf(void* block) {
  std::size_t length = 0;
  std::memcpy(&length, static_cast<unsigned char*>(block) - header, sizeof length);
  return static_cast<int>(length);
}

void arenaFree(void* block) {
  if (!inArena(block)) std::free(static_cast<unsigned char*>(block) - header);
}

void* arenaRealloc(void* block, int size) {
  void* moved = arenaMalloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, std::min(roundUp(size), static_cast<std::size_t>(arenaSizeOf(block))));
  arenaFree(block);
  return moved;
}

int arenaRoundUp(int size) { return static_cast<int>(roundUp(size)); }
int arenaInit(void*) { return SQLITE_OK; }
void arenaShutdown(void*) {}

}  // namespace

void allocateForOneCall() {
  static const sqlite3_mem_methods methods = {arenaMalloc,  arenaFree, arenaRealloc,  arenaSizeOf,
                                              arenaRoundUp, arenaInit, arenaShutdown, nullptr};
  sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
  // No page cache laid out ahead for 20 pages, which touched a fresh page of memory for each:
  // a call reads a few pages, most of them where the index is mapped, and a page fault costs
  // about 3.5 us on a virtual machine.
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}

namespace {

// The connections that keepImmutableConnections keeps, the most recently given back last; each
// is closed when it is dropped, its statements first (members end in reverse order).
struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct KeptConnection {
  std::string path;
  Database::FileStamp stamp;
  std::unique_ptr<sqlite3, ConnectionCloser> db;
  std::map<const char*, std::unique_ptr<Statement>> cached;
};
constexpr std::size_t mostKept = 8;
std::atomic<bool> keeping{false};
std::mutex keptMutex;
std::deque<KeptConnection> kept;

std::optional<Database::FileStamp> stampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return Database::FileStamp{
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      status.st_size, std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

void keepImmutableConnections() { keeping = true; }

Database::Database(sqlite3* db, std::string name, StatementCache cached, FileStamp stamp)
    : db_(db), name_(std::move(name)), cached_(std::move(cached)), keptAs_(stamp) {
  for (auto& [sql, statement] : cached_) statement->db_ = this;
}

std::unique_ptr<Database> Database::openImmutable(const std::string& path) {
  std::optional<FileStamp> stamp;
  if (keeping) {
    stamp = stampOf(path);
    const std::lock_guard lock(keptMutex);
    std::unique_ptr<Database> adopted;
    // Connections of the file the path named before are of no more use.
    for (auto connection = kept.begin(); connection != kept.end();) {
      if (connection->path != path) {
        ++connection;
      } else if (!adopted && stamp && connection->stamp == *stamp) {
        adopted.reset(
            new Database(connection->db.release(), path, std::move(connection->cached), *stamp));
        connection = kept.erase(connection);
      } else {
        connection = kept.erase(connection);
      }
    }
    if (adopted) return adopted;
  }
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  auto db = std::make_unique<Database>(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                       nullptr, path);
  // Pages read where the file is mapped, not copied into SQLite's cache: a call touches fewer
  // pages of memory (a protocol call took 0.1-0.5 ms less CPU time). Up to SQLite's largest
  // mapping; pages beyond it are read as before.
  db->execute("PRAGMA mmap_size = 2147418112");
  // A process that keeps its connections makes many lookups, each in pages of its own: read
  // from the disk one at a time, they took most of a call whose index was not in memory.
  if (keeping) std::thread(readAhead, path).detach();
  db->keptAs_ = stamp;
  return db;
}

Database::~Database() {
  if (keptAs_) {
    for (auto& [sql, statement] : cached_) sqlite3_reset(statement->statement_);
    const std::lock_guard lock(keptMutex);
    kept.push_back(
        {name_, *keptAs_, std::unique_ptr<sqlite3, ConnectionCloser>(db_), std::move(cached_)});
    if (kept.size() > mostKept) kept.pop_front();
    return;
  }
  // The statements first: a database with unfinalised statements does not close.
  cached_.clear();
  sqlite3_close(db_);
}

void Database::shareAcrossProcesses(std::chrono::milliseconds busyTimeout) {
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  // Turning a new file to WAL mode fails at once, without waiting, while another process is
  // creating it too: that step waits here instead.
  const auto giveUp = std::chrono::steady_clock::now() + busyTimeout;
  // Extended result codes are on, so only the low byte is compared: SQLITE_BUSY_RECOVERY is 261,
  // and 261 & 0xff gives 5, which is SQLITE_BUSY.
  while ((sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) & 0xff) ==
             SQLITE_BUSY &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The loop drops its result code; repeating the switch throws if it still fails and changes
  // nothing if WAL mode is already set.
  execute("PRAGMA journal_mode=WAL");
  // A power loss may lose the last transactions, never the file.
  execute("PRAGMA synchronous=NORMAL");
}

Statement& Database::cached(const char* sql) {
  // The key is the pointer, not the text, so equal SQL at another address is prepared separately.
  std::unique_ptr<Statement>& statement = cached_[sql];
  if (!statement) statement = std::make_unique<Statement>(*this, sql, true);
  return *statement;
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

void Database::execute(const std::string& sql) {
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

void Database::fail(int code) const {
  std::string reason = sqlite3_errmsg(db_);
  // The connection may have no error recorded for `code`; the general text of the code then
  // serves.
  if (reason == "not an error" || reason.empty()) reason = sqlite3_errstr(code);
  throw DataError(name_ + ": " + reason);
}

Transaction::Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // Calls SQLite directly because `execute` can throw, which a destructor must not.
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.execute("COMMIT");
  // Reached only when COMMIT succeeded, so a failed one is still rolled back by the destructor.
  open_ = false;
}

Statement::Statement(Database& db, const char* sql, bool persistent) : db_(&db) {
  const int code = sqlite3_prepare_v3(
      db.handle(), sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement_, nullptr);
  if (code != SQLITE_OK) db.fail(code);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, std::string_view text) {
  // An empty view may have no data at all, which SQLite would take for NULL.
  sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(),
                    static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindStable(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(),
                    static_cast<int>(text.size()), SQLITE_STATIC);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(statement_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  sqlite3_reset(statement_);
  if (code != SQLITE_DONE) db_->fail(code);
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() { sqlite3_reset(statement_); }

std::string Statement::text(int column) const { return std::string(textView(column)); }

std::string_view Statement::textView(int column) const {
  const auto* bytes = sqlite3_column_text(statement_, column);
  return bytes != nullptr
             ? std::string_view(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
             : std::string_view();
}

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

bool Statement::isInteger(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_INTEGER;
}

bool Statement::isReal(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_FLOAT;
}

}  // namespace pelsund
