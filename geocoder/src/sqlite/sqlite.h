#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pelsund {

class Statement;

/// Turns off SQLite's count of the memory it holds, which takes a lock on each allocation: a
/// few percent of a short call. For a program that sets SQLite no memory limit, before any other
/// SQLite call.
void skipMemoryCounting();

/// Has SQLite take its small allocations from a fixed block that is never given back, and lay
/// out no page cache ahead, for a program that makes one short call; before any other SQLite
/// call but `skipMemoryCounting`.
void allocateForOneCall();

/// For a process that makes many lookups: a database opened by `Database::openImmutable` stays
/// open when it ends, its schema read and its statements prepared, and the next open of the same
/// path takes it over while the file there is still the one it read (the same device, inode,
/// size and modification time). One whose file was replaced or changed is closed instead, and
/// so is the longest unused when more are kept than a few. The file of each connection opened
/// anew is read ahead (`readAhead`) on a thread of its own.
void keepImmutableConnections();

/// An open SQLite database. Every failure throws `DataError` naming what was being done.
class Database {
 public:
  /// Opens `path` with the open `flags` of sqlite3_open_v2, through the VFS `vfs` (null: the
  /// default one). Messages name the file as `name` (empty: the path).
  Database(const std::string& path, int flags, const char* vfs = nullptr,
           const std::string& name = {});
  ~Database();
  Database(const Database&) = delete;
  /// Opens `path` read-only, immutable and memory-mapped: SQLite then takes no locks and looks
  /// for no journal. Only for a file that is replaced by a rename, never written in place.
  static std::unique_ptr<Database> openImmutable(const std::string& path);
  /// Which file a kept database read, so that it is taken over only while the path names it.
  struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  Database& operator=(const Database&) = delete;

  /// Makes the file one that several processes read and write at once: WAL mode, and a lock
  /// that another holds is waited for up to `busyTimeout` rather than failing at once.
  void shareAcrossProcesses(std::chrono::milliseconds busyTimeout);

  /// Runs `sql`, one or more statements without results.
  void execute(const std::string& sql);

  /// The statement of `sql`, a string literal, prepared on its first use and kept for the
  /// life of the database.
  Statement& cached(const char* sql);

  /// How many rows the last statement changed.
  std::int64_t changes() const;

  sqlite3* handle() const { return db_; }
  /// The file as messages name it.
  const std::string& path() const { return name_; }

  /// Throws `DataError` "PATH: reason" for the failed result code `code` of an SQLite call.
  [[noreturn]] void fail(int code) const;

 private:
  using StatementCache = std::map<const char*, std::unique_ptr<Statement>>;
  // Takes over a kept connection of the file `name` with its prepared statements.
  Database(sqlite3* db, std::string name, StatementCache cached, FileStamp stamp);

  sqlite3* db_ = nullptr;
  std::string name_;
  StatementCache cached_;
  // Set when the connection is to be kept once this database ends.
  std::optional<FileStamp> keptAs_;
};

/// A transaction that takes the write lock at once; rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

/// A prepared statement, reset before each new run.
class Statement {
 public:
  /// Prepares `sql`; a `persistent` statement is one kept for many runs.
  Statement(Database& db, const char* sql, bool persistent = false);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Binds parameter `index` (counted from 1). Text is copied.
  Statement& bind(int index, std::string_view text);
  /// Binds text that stays as it is until `index` is bound again or the statement ends,
  /// without copying it.
  Statement& bindStable(int index, std::string_view text);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::int64_t value);

  /// Advances to the next row; false when there is none (then the statement is reset and its
  /// parameters may be bound again).
  bool step();
  /// Runs a statement that gives no rows.
  void run();
  /// Ends a run before its last row, so that it holds no read lock; its parameters are kept.
  void reset();

  std::string text(int column) const;
  /// The text in `column`, valid until the statement steps, resets or ends.
  std::string_view textView(int column) const;
  double real(int column) const;
  std::int64_t integer(int column) const;
  /// Whether the value in `column` is stored as an integer.
  bool isInteger(int column) const;
  /// Whether the value in `column` is stored as a floating-point number.
  bool isReal(int column) const;

 private:
  friend class Database;
  // A pointer, not a reference: a kept statement moves on to the database that takes over its
  // connection.
  Database* db_;
  sqlite3_stmt* statement_ = nullptr;
};

/// A run of a cached statement, reset when it goes out of scope (also by an exception), so
/// that a row read from it holds no lock afterwards.
class StatementRun {
 public:
  explicit StatementRun(Statement& statement) : statement_(statement) {}
  ~StatementRun() { statement_.reset(); }
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;
  Statement* operator->() const { return &statement_; }
  Statement& operator*() const { return statement_; }

 private:
  Statement& statement_;
};

}  // namespace pelsund
