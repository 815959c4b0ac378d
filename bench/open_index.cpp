// The least a lookup in an index file costs: start a program linked as pelsund is (SQLite linked
// in, nothing of the C++ runtime), open the SQLite file read-only, read its schema and one row,
// close it.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_index FILE\n");
    return 2;
  }
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  const bool ok = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &statement,
                                     nullptr) == SQLITE_OK &&
                  sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ok ? 0 : 1;
}
