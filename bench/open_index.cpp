// The least a lookup in an index file costs: start a C++ program, open the SQLite file, read
// its schema, close it.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_index FILE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok ? 0 : 1;
}
