#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pelsund {

/// Passes OpenStreetMap XML through, leaving out each node, way and relation that the XML
/// reader would refuse the whole extract for: a coordinate, of a node or of a node location a
/// way carries, that reads as no number within range, or a tag key or value or a member role
/// longer than the reader takes (1024 bytes).
/// Everything else passes byte for byte.
class XmlObjectFilter {
 public:
  /// Where the bytes kept go.
  using Sink = std::function<void(std::string_view bytes)>;
  /// An object left out: the line its element starts on, and what it is and why.
  using Skipped = std::function<void(std::uint64_t line, const std::string& what)>;

  XmlObjectFilter(Sink sink, Skipped skipped)
      : sink_(std::move(sink)), skipped_(std::move(skipped)) {}

  /// The next bytes of the document. Throws `DataError` when one markup runs over 64 MiB.
  void feed(std::string_view bytes);
  /// After the last bytes: passes on what is left.
  void finish();

 private:
  void markup(std::string_view text);
  void text(std::string_view text);
  void endObject();
  void countLines(std::string_view text);

  Sink sink_;
  Skipped skipped_;
  std::string pending_;     // bytes not yet a whole markup
  std::string object_;      // the node, way or relation being read, held until it is whole
  std::string objectName_;  // empty outside one
  std::string objectId_;
  std::string problem_;  // why the object is left out; empty when it is kept
  bool holding_ = true;  // false once an object grew too large to hold: passed on as it is
  int depth_ = 0;        // of elements open within the object
  std::uint64_t line_ = 1;
  std::uint64_t objectLine_ = 0;
};

}  // namespace pelsund
