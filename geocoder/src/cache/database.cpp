/*
 * Wraps SQLite's C interface so that a failed open, prepare, bind or step throws `DatabaseError`,
 * and handles are released with their objects. A `Database` prepares a `Statement`, which is
 * bound, stepped and then read by column while a row is current. The statement keeps a bare
 * pointer to the connection, so the `Database` must outlive it.
 */
#include "cache/database.h"

namespace pelsund {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view doing) {
  const char* file = db == nullptr ? nullptr : sqlite3_db_filename(db, "main");
  const std::string where = file == nullptr || *file == '\0' ? "a database in memory" : file;
  throw DatabaseError(std::string(doing) + " " + where + ": " +
                      (db == nullptr ? "out of memory" : sqlite3_errmsg(db)));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), statement_(nullptr, sqlite3_finalize) {
  sqlite3_stmt* made = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &made, nullptr) !=
      SQLITE_OK) {
    fail(db, "cannot query");
  }
  statement_.reset(made);
}

Statement& Statement::bind(int index, std::string_view text) {
  // `SQLITE_TRANSIENT` makes SQLite copy the text, so the caller's string may go before the
  // statement runs.
  if (sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "cannot query");
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (sqlite3_bind_int64(statement_.get(), index, number) != SQLITE_OK) fail(db_, "cannot query");
  return *this;
}

Statement& Statement::bind(int index, double number) {
  if (sqlite3_bind_double(statement_.get(), index, number) != SQLITE_OK) fail(db_, "cannot query");
  return *this;
}

bool Statement::step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  // Resetting before the error check leaves the statement ready for new bindings after a failure
  // as well as after the last row.
  sqlite3_reset(statement_.get());
  if (result != SQLITE_DONE) fail(db_, "cannot read or write");
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // A NULL column reads as an empty string. The text is fetched before its length, so that the
  // length counts the UTF-8 bytes.
  const auto* bytes = sqlite3_column_text(statement_.get(), column);
  return bytes == nullptr ? std::string()
                          : std::string(reinterpret_cast<const char*>(bytes),
                                        static_cast<std::size_t>(
                                            sqlite3_column_bytes(statement_.get(), column)));
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

double Statement::real(int column) const { return sqlite3_column_double(statement_.get(), column); }

Database::Database(const std::string& path, int flags) : db_(nullptr, sqlite3_close) {
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
  // SQLite can hand back a connection even when opening fails; it is owned first so that the throw
  // still closes it.
  db_.reset(opened);
  if (result != SQLITE_OK) {
    throw DatabaseError("cannot open " + path + ": " +
                        (opened == nullptr ? "out of memory" : sqlite3_errmsg(opened)));
  }
}

void Database::execute(const std::string& sql) {
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(db_.get(), "cannot write");
  }
}

}  // namespace pelsund
