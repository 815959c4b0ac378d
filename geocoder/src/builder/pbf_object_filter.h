#pragma once

#include <osmium/osm/entity_bits.hpp>
#include <osmium/thread/pool.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// What a whole reading of a PBF found, so that another reading of the same file checks only
/// the blobs that needed it: checking means decompressing, most of a reading's cost.
struct PbfFindings {
  std::string file;                   // which file: device, inode, size and change time
  bool complete = false;              // a whole reading was checked
  std::set<std::uint64_t> rewritten;  // where the blobs made harmless or uncompressed start
};

/// Passes an OpenStreetMap PBF stream through blob by blob, so that an object the PBF reader
/// would refuse its whole block for, or place wrongly, costs only itself: a string longer than
/// the reader takes (1024 bytes) becomes empty and each node, way or relation that has it as a
/// tag or member role loses its tags; a node off the earth (whose coordinate the reader would
/// wrap round to another place) loses its tags and gets a location that is not valid; a way
/// whose locations for its nodes are off the earth, or not one for each node (the reader would
/// drop the nodes past the last), loses its tags and those locations. Each such object is
/// told. A blob compressed with lz4, zstd or lzma, which the reader does not read, is passed
/// on uncompressed. A block with nothing wrong (of the kinds read, see below), and every blob
/// that is not a block or cannot be read, passes byte for byte, for the reader to judge.
class PbfObjectFilter {
 public:
  /// Where the bytes kept go.
  using Sink = std::function<void(std::string_view bytes)>;
  /// An object made harmless: what it is and why.
  using Skipped = std::function<void(const std::string& what)>;

  /// Checks each blob, or where `findings` is complete only those it names; completes it. A
  /// block checked that holds no objects of `kinds` is not passed on.
  PbfObjectFilter(Sink sink, Skipped skipped, PbfFindings& findings,
                  osmium::osm_entity_bits::type kinds)
      : sink_(std::move(sink)), skipped_(std::move(skipped)), findings_(findings), kinds_(kinds) {
    if (completing_) checkers_.emplace(static_cast<int>(checkedAtOnce));
  }

  /// The next bytes of the stream. Throws `DataError` for a blob in lz4, zstd or lzma that
  /// cannot be decompressed, after passing on the blobs before it.
  void feed(std::string_view bytes);
  /// After the last bytes: passes on what is left. Throws as `feed` does.
  void finish();

  /// A blob as it is passed on, with its framing, and what was made harmless in it.
  struct Checked {
    std::uint64_t offset = 0;  // where it starts in the stream
    bool rewritten = false;
    std::string bytes;
    std::vector<std::string> told;
  };

 private:
  // Blobs checked at once: each holds a block of some megabytes at most, 32 MiB at worst.
  static constexpr std::size_t checkedAtOnce = 4;

  // Waits for the oldest blob being checked and passes it on.
  void passOldest();

  Sink sink_;
  Skipped skipped_;
  PbfFindings& findings_;
  osmium::osm_entity_bits::type kinds_;
  bool completing_ = !findings_.complete;  // checking every blob
  std::uint64_t offset_ = 0;               // of the start of `pending_` in the stream
  std::string pending_;                    // bytes not yet a whole blob
  std::deque<std::future<Checked>> checking_;
  // Threads for the whole reading: one started for each blob, as a reading has thousands, cost
  // several per cent of a build.
  std::optional<osmium::thread::Pool> checkers_;
  bool passing_ = false;  // after framing that is not a PBF's: the rest passes as it is
};

}  // namespace pelsund
