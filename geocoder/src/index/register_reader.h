#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/extract_reader.h"
#include "index/index_writer.h"

namespace pelsund {

/// A row of an address register that was skipped: its line in the file and why.
using RowProblem = std::function<void(std::uint64_t line, const std::string& reason)>;

/// Whether `path` is named as an address register in the OpenAddresses forms: ".csv" or
/// ".geojson"/".geojsonl" (GeoJSON, one feature a line), each also with ".gz".
bool isRegisterFile(const std::string& path);

/// Reads the address register at `path` into `writer`, each address as an entry of type 'a'
/// whose id is its line. A CSV file names its columns in its first line (LON, LAT, NUMBER
/// and STREET are needed; POSTCODE and CITY are read, else DISTRICT for the town). A row that
/// cannot be read goes to `problem` and the reading goes on. Returns the rows skipped. Throws
/// `DataError` when the file cannot be read at all or is no register.
std::int64_t readRegister(const std::string& path, IndexWriter& writer,
                          const ReadProgress& progress, const RowProblem& problem);

}  // namespace pelsund
