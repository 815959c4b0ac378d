#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pelsund {

/// An open SQLite database. Every failure throws `DataError` naming what was being done.
class Database {
 public:
  /// Opens `path` with the open `flags` of sqlite3_open_v2, through the VFS `vfs` (null: the
  /// default one).
  Database(const std::string& path, int flags, const char* vfs = nullptr);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs `sql`, one or more statements without results.
  void execute(const std::string& sql);

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }

  /// Throws `DataError` "PATH: reason" for the failed result code `code` of an SQLite call.
  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

/// A prepared statement, reset before each new run.
class Statement {
 public:
  Statement(Database& db, const char* sql);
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

  std::string text(int column) const;
  double real(int column) const;
  std::int64_t integer(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace pelsund
