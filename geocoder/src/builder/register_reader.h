#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "builder/extract_reader.h"
#include "builder/index_writer.h"

namespace pelsund {

/// A row of an address register that was skipped: its line in the file and why.
using RowProblem = std::function<void(std::uint64_t line, const std::string& reason)>;

/// Whether `path` is named as an address register in the OpenAddresses forms: ".csv" or
/// ".geojson"/".geojsonl" (GeoJSON, one feature a line), each also with ".gz".
bool isRegisterFile(const std::string& path);

/// An address as a register's line gives it, checked: a position on the earth, a house number
/// and a street, texts of UTF-8 without control bytes and at most 200 bytes.
struct RegisterAddress {
  Position at;
  std::string number;
  std::string street;
  std::string postcode;
  std::string town;  // CITY, else DISTRICT
};

/// Reads the lines of one register in their order; of a CSV file, the first names the columns.
class RegisterLines {
 public:
  explicit RegisterLines(bool csv) : csv_(csv) {}

  /// The address on `line` (without its line end). None for the column names and for an
  /// empty line, with `problem` null; none for a row that gives no address, with the reason in
  /// `problem`. Throws `DataError` when a CSV file's first line names no LON, LAT, NUMBER and
  /// STREET columns.
  std::optional<RegisterAddress> read(std::string_view line, const char*& problem);

 private:
  bool csv_;
  bool named_ = false;
  std::array<int, 7> columns_{};  // where LON, LAT, NUMBER, STREET, POSTCODE, CITY, DISTRICT are
};

/// Reads the address register at `path` into `writer`, each address as an entry of type 'a'
/// whose id is its line. A CSV file names its columns in its first line (LON, LAT, NUMBER
/// and STREET are needed; POSTCODE and CITY are read, else DISTRICT for the town). A row that
/// cannot be read goes to `problem` and the reading goes on. Returns the rows skipped. Throws
/// `DataError` when the file cannot be read at all or is no register.
std::int64_t readRegister(const std::string& path, IndexWriter& writer,
                          const ReadProgress& progress, const RowProblem& problem);

}  // namespace pelsund
