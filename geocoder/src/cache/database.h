#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data_error.h"

namespace pelsund {

/// An SQLite call failed; the message names the database and SQLite's reason.
class DatabaseError : public DataError {
 public:
  using DataError::DataError;
};

/// One prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  Statement& bind(int index, double number);

  /// Steps to the next row: true when there is one, false when the statement is done. The
  /// first step after the last row resets the statement, so that it can be bound and run again.
  bool step();
  /// Runs a statement that gives no rows, then resets it.
  void run();

  std::string text(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;

 private:
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement_;
};

/// An open SQLite connection, closed with the object.
class Database {
 public:
  /// Opens `path` with the `sqlite3_open_v2` flags `flags`; ":memory:" is a database in memory.
  /// Throws `DatabaseError` when it cannot be opened.
  Database(const std::string& path, int flags);

  /// Runs `sql`, one or more statements without parameters.
  void execute(const std::string& sql);
  Statement prepare(std::string_view sql) { return Statement(db_.get(), sql); }

 private:
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
};

}  // namespace pelsund
