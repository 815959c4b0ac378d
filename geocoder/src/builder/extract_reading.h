#pragma once

#include <osmium/io/file.hpp>
#include <osmium/osm/entity_bits.hpp>

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "builder/pbf_object_filter.h"

namespace pelsund {

/// One reading of an extract: the file that libosmium is to read. An XML extract is read
/// through an `XmlObjectFilter`, a PBF extract through a `PbfObjectFilter`, by a thread of its
/// own (which decompresses XML) and handed on through a pipe, so that an object the reader
/// would refuse the whole extract or block for is left out alone.
class ExtractReading {
 public:
  /// Throws `DataError` when an XML or PBF extract cannot be opened, or is no regular file.
  /// `findings` carries what one reading of a PBF found to the next readings of it; the reading
  /// is for objects of `kinds`.
  ExtractReading(const std::string& path, PbfFindings& findings,
                 osmium::osm_entity_bits::type kinds);
  /// Stops the thread where the reading ended early.
  ~ExtractReading();
  ExtractReading(const ExtractReading&) = delete;
  ExtractReading& operator=(const ExtractReading&) = delete;

  const osmium::io::File& file() const { return file_; }
  /// The kinds of object to read from it.
  osmium::osm_entity_bits::type kinds() const { return kinds_; }

  /// After libosmium's reader is closed: throws `DataError` when the extract could not be
  /// decompressed, and gives the objects left out, by line (0 in a PBF, which has none) and
  /// what they were (the first `shownObjects` of them), with how many there were.
  std::uint64_t finish(std::vector<std::pair<std::uint64_t, std::string>>& shown);

  static constexpr std::size_t shownObjects = 100;

 private:
  // Passes the file open at `file` through the filter into `out`; closes `file`.
  void feed(int file, osmium::io::file_format format, osmium::io::file_compression compression,
            int out);

  osmium::io::File file_;
  PbfFindings& findings_;
  osmium::osm_entity_bits::type kinds_;
  int readEnd_ = -1;
  std::thread feeder_;
  std::exception_ptr failure_;
  std::vector<std::pair<std::uint64_t, std::string>> shown_;
  std::uint64_t skipped_ = 0;
};

}  // namespace pelsund
