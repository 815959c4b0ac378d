#include "builder/register_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "address/char_folding.h"
#include "data_error.h"
#include "settings/number_reading.h"

namespace pelsund {
namespace {

// Longer lines are no address: real rows are a few hundred bytes.
constexpr std::size_t longestLine = 16 * 1024;
// Longer texts are no street, number, postcode or town.
constexpr std::size_t longestText = 200;
constexpr std::uint64_t progressEvery = 1 << 16;

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view withoutGzip(std::string_view name) {
  return endsWith(name, ".gz") ? name.substr(0, name.size() - 3) : name;
}

bool isCsv(const std::string& path) { return endsWith(withoutGzip(path), ".csv"); }

// Reads lines of a plain or gzip-compressed file (zlib reads both). A line longer than
// `longestLine` or holding a NUL byte is given with a problem, so that it is reported with its
// own line number and the lines after it keep theirs.
class LineReader {
 public:
  explicit LineReader(const std::string& path) {
    // Without blocking, so that a FIFO is refused rather than waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      throw DataError("cannot read " + path + ": not a regular file");
    }
    file_ = gzdopen(fd, "rb");
    if (file_ == nullptr) {
      close(fd);
      throw DataError("cannot read " + path);
    }
    gzbuffer(file_, 1 << 17);
    const auto stored = static_cast<std::uint64_t>(status.st_size);
    mostBytes_ = std::max(
        leastBound, stored > UINT64_MAX / mostExpansion ? UINT64_MAX : stored * mostExpansion);
  }
  ~LineReader() { gzclose(file_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line without its line end, none at the end of the file. `problem` is null, or
  /// why the line cannot be read; the line is then empty.
  std::optional<std::string_view> next(const char*& problem) {
    problem = nullptr;
    long_.clear();
    bool any = false, tooLong = false;
    std::string_view line;
    while (true) {
      if (at_ == end_ && !fill()) break;
      any = true;
      const char* start = buffer_.data() + at_;
      const std::size_t left = end_ - at_;
      const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
      const std::size_t size =
          newline != nullptr ? static_cast<std::size_t>(newline - start) : left;
      at_ += size + (newline != nullptr ? 1 : 0);
      if (newline != nullptr && long_.empty() && !tooLong) {
        line = std::string_view(start, size);  // within the buffer: no copy
        break;
      }
      if (!tooLong && long_.size() + size > longestLine) {
        tooLong = true;
        long_.clear();
      }
      if (!tooLong) long_.append(start, size);
      if (newline != nullptr) break;
    }
    if (!any) return std::nullopt;
    ++line_;
    if (!long_.empty()) line = long_;
    if (tooLong || line.size() > longestLine) {
      problem = "a line too long";
      return std::string_view();
    }
    if (line.find('\0') != std::string_view::npos) {
      problem = "a NUL byte";
      return std::string_view();
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  std::uint64_t line() const { return line_; }

 private:
  // Decompresses the next piece into the buffer; false at the end of the file.
  bool fill() {
    const int got = gzread(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
    int error = Z_OK;
    gzerror(file_, &error);
    if (got < 0 || (error != Z_OK && error != Z_STREAM_END)) {
      throw DataError("damaged compressed data");
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
    read_ += end_;
    if (read_ > mostBytes_) {
      throw DataError("it decompresses to more than " + std::to_string(mostExpansion) +
                      " times its size, which no register does");
    }
    return got > 0;
  }

  // Real registers compress to about a seventh; a file that grows far beyond that is made to
  // exhaust the build, not to be read. Small files are read whatever their ratio.
  static constexpr std::uint64_t mostExpansion = 100;
  static constexpr std::uint64_t leastBound = 1 << 20;

  gzFile file_ = nullptr;
  std::vector<char> buffer_ = std::vector<char>(1 << 17);
  std::size_t at_ = 0, end_ = 0;
  std::string long_;  // a line that runs over the end of the buffer
  std::uint64_t read_ = 0;
  std::uint64_t mostBytes_ = 0;
  std::uint64_t line_ = 0;
};

// The fields of a CSV line as RFC 4180 quotes them; none when a quote is not closed.
std::optional<std::vector<std::string>> csvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

// A coordinate as CSV exports write it, blanks around it allowed; its range is checked with the
// row's, so that the row's problem can say which it is.
std::optional<double> degrees(std::string_view text) {
  const auto read = readNumber(withoutBlanks(text), std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::max(), DecimalForm::exponent);
  if (!read) return std::nullopt;
  return read.value;
}

bool readableText(std::string_view text) {
  if (text.size() > longestText) return false;
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  return ascii || looksLikeUtf8(text);
}

// What one row gives, before it is checked.
struct RegisterRow {
  std::optional<double> lon, lat;
  std::string number, street, postcode, city;
};

// Why `row` is no address; none when it is one.
const char* problemOf(const RegisterRow& row) {
  if (!row.lon || !row.lat || !std::isfinite(*row.lon) || !std::isfinite(*row.lat)) {
    return "no coordinates";
  }
  if (std::abs(*row.lat) > 90 || std::abs(*row.lon) > 180) return "coordinates out of range";
  if (*row.lat == 0 && *row.lon == 0) return "coordinates 0,0";
  if (row.number.empty() || row.street.empty()) return "no house number or street";
  for (const std::string* text : {&row.number, &row.street, &row.postcode, &row.city}) {
    if (!readableText(*text)) return "a text too long or not UTF-8";
  }
  return nullptr;
}

// The columns of `RegisterLines::columns_`, in its order.
enum Column {
  lonColumn,
  latColumn,
  numberColumn,
  streetColumn,
  postcodeColumn,
  cityColumn,
  districtColumn
};
constexpr const char* columnNames[] = {"LON",      "LAT",  "NUMBER",  "STREET",
                                       "POSTCODE", "CITY", "DISTRICT"};

// Where a CSV file's first line names each column; -1 where it does not.
std::array<int, 7> columnsNamed(const std::vector<std::string>& names) {
  std::array<int, 7> columns;
  columns.fill(-1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    // A byte-order mark before the first name.
    if (i == 0 && name.rfind("\xEF\xBB\xBF", 0) == 0) name.erase(0, 3);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (name == columnNames[column] && columns[column] < 0) columns[column] = static_cast<int>(i);
    }
  }
  return columns;
}

RegisterRow csvRow(const std::array<int, 7>& columns, const std::vector<std::string>& fields) {
  const auto at = [&](Column column) {
    const int index = columns[column];
    return index >= 0 && static_cast<std::size_t>(index) < fields.size()
               ? fields[static_cast<std::size_t>(index)]
               : std::string();
  };
  RegisterRow row{degrees(at(lonColumn)), degrees(at(latColumn)), at(numberColumn),
                  at(streetColumn),       at(postcodeColumn),     at(cityColumn)};
  if (row.city.empty()) row.city = at(districtColumn);
  return row;
}

// One GeoJSON feature; none when the line is no feature with a point.
std::optional<RegisterRow> featureRow(std::string_view line) {
  const nlohmann::json feature = nlohmann::json::parse(line, nullptr, false);
  if (!feature.is_object()) return std::nullopt;
  const auto geometry = feature.find("geometry");
  const auto properties = feature.find("properties");
  if (geometry == feature.end() || !geometry->is_object() || properties == feature.end() ||
      !properties->is_object()) {
    return std::nullopt;
  }
  const auto coordinates = geometry->find("coordinates");
  if (coordinates == geometry->end() || !coordinates->is_array() || coordinates->size() < 2 ||
      !(*coordinates)[0].is_number() || !(*coordinates)[1].is_number()) {
    return std::nullopt;
  }
  const auto text = [&](const char* key) {
    const auto value = properties->find(key);
    if (value == properties->end()) return std::string();
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return value->dump();
    return std::string();
  };
  RegisterRow row{(*coordinates)[0].get<double>(),
                  (*coordinates)[1].get<double>(),
                  text("number"),
                  text("street"),
                  text("postcode"),
                  text("city")};
  if (row.city.empty()) row.city = text("district");
  return row;
}

}  // namespace

bool isRegisterFile(const std::string& path) {
  const std::string_view name = withoutGzip(path);
  return endsWith(name, ".csv") || endsWith(name, ".geojson") || endsWith(name, ".geojsonl");
}

std::optional<RegisterAddress> RegisterLines::read(std::string_view line, const char*& problem) {
  problem = nullptr;
  if (line.empty()) return std::nullopt;
  std::optional<RegisterRow> row;
  if (csv_) {
    const auto fields = csvFields(line);
    if (!named_) {
      if (fields) columns_ = columnsNamed(*fields);
      if (!fields || columns_[lonColumn] < 0 || columns_[latColumn] < 0 ||
          columns_[numberColumn] < 0 || columns_[streetColumn] < 0) {
        throw DataError("the first line names no LON, LAT, NUMBER and STREET columns");
      }
      named_ = true;
      return std::nullopt;
    }
    if (fields) row = csvRow(columns_, *fields);
  } else {
    row = featureRow(line);
  }
  if (!row) {
    problem = csv_ ? "an unclosed quote" : "no GeoJSON feature with a point";
    return std::nullopt;
  }
  problem = problemOf(*row);
  if (problem != nullptr) return std::nullopt;
  return RegisterAddress{{*row->lat, *row->lon},
                         std::move(row->number),
                         std::move(row->street),
                         std::move(row->postcode),
                         std::move(row->city)};
}

std::int64_t readRegister(const std::string& path, IndexWriter& writer,
                          const ReadProgress& progress, const RowProblem& problem) {
  try {
    LineReader lines(path);
    const bool csv = isCsv(path);
    RegisterLines reader(csv);
    std::int64_t skipped = 0;
    const char* reason = nullptr;
    bool named = false;
    progress(1, "rows", 0);
    while (const auto line = lines.next(reason)) {
      if (lines.line() % progressEvery == 0) progress(1, "rows", lines.line());
      std::optional<RegisterAddress> read;
      if (reason == nullptr) {
        named = named || !line->empty();
        read = reader.read(*line, reason);
      }
      if (reason != nullptr) {
        ++skipped;
        problem(lines.line(), reason);
      }
      if (!read) continue;
      AddressRow address;
      address.osmType = 'a';
      address.osmId = static_cast<std::int64_t>(lines.line());
      address.street = read->street;
      address.houseNumber = read->number;
      address.postcode = read->postcode;
      address.town = read->town;
      address.at = read->at;
      writer.address(address);
    }
    if (csv && !named) throw DataError("the file is empty");
    return skipped;
  } catch (const DataError& error) {
    const std::string reason = error.what();
    if (reason.rfind("cannot read ", 0) == 0) throw;
    throw DataError("cannot read " + path + ": " + reason);
  }
}

}  // namespace pelsund
