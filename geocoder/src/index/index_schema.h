#pragma once

#include "sqlite/sqlite.h"

namespace pelsund {

/// The version of the index's tables; an index of another version is refused.
inline constexpr int indexSchemaVersion = 7;

/// Creates the tables of an empty index, without the indexes lookups search by
/// (`createSearchIndexes`), and records the schema's and the normaliser's
/// versions in `meta`. The tables are documented in pelsund(1).
void createIndexSchema(Database& db);

/// Creates the indexes that lookups search by, where they are missing.
void createSearchIndexes(Database& db);

/// Throws `DataError` with one line that says to rebuild with "pelsund index" unless `db` is
/// an index of this schema version whose keys come from this normaliser's version.
void checkIndexVersions(Database& db);

}  // namespace pelsund
