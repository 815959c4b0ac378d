#include "builder/pbf_object_filter.h"

#include <lz4.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#include <osmium/osm/entity_bits.hpp>
#include <osmium/osm/types.hpp>
#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/pbf_writer.hpp>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "data_error.h"

namespace pelsund {
namespace {

// The PBF format's own bounds, which the reader holds to as well.
constexpr std::size_t largestHeader = std::size_t{64} << 10;
constexpr std::size_t largestBlob = std::size_t{32} << 20;

constexpr const char* offEarth = "a coordinate off the earth";
constexpr const char* longTag = "a tag longer than 1024 bytes";
constexpr const char* longRole = "a member role longer than 1024 bytes";
constexpr const char* unmatchedLocations = "node locations that do not match its nodes";

// Field numbers of the messages read.
enum Field : protozero::pbf_tag_type {
  headerType = 1,
  headerDataSize = 3,
  blobRaw = 1,
  blobRawSize = 2,
  blobZlib = 3,
  blobLzma = 4,
  blobLz4 = 6,
  blobZstd = 7,
  blockStrings = 1,
  blockGroup = 2,
  blockGranularity = 17,
  blockLatOffset = 19,
  blockLonOffset = 20,
  groupNode = 1,
  groupDense = 2,
  groupWay = 3,
  groupRelation = 4,
  objectId = 1,
  objectKeys = 2,
  objectValues = 3,
  nodeLat = 8,
  nodeLon = 9,
  wayRefs = 8,
  wayLat = 9,
  wayLon = 10,
  denseLat = 8,
  denseLon = 9,
  denseKeysValues = 10,
  relationRoles = 8,
};

std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// What a block says about its strings and how its coordinates are scaled.
struct Block {
  std::vector<bool> longString;  // by index into the string table
  bool anyLong = false;
  std::int64_t granularity = 100;
  std::int64_t latOffset = 0;
  std::int64_t lonOffset = 0;

  // Whether the reader, which takes a coordinate as `raw` times the granularity plus the
  // offset in nanodegrees and keeps it as 32 bits of 100 nanodegrees, places it off the earth.
  bool off(std::int64_t raw, bool latitude) const {
    std::int64_t nano = 0;
    if (__builtin_mul_overflow(raw, granularity, &nano) ||
        __builtin_add_overflow(nano, latitude ? latOffset : lonOffset, &nano)) {
      return true;
    }
    const std::int64_t limit = latitude ? 900'000'000 : 1'800'000'000;
    return nano / 100 > limit || nano / 100 < -limit;
  }

  // A raw latitude or longitude that the reader takes as a location that is not valid, as far
  // beyond the earth as any; none where the offset is so far out that none is.
  std::optional<std::int64_t> nowhere(bool latitude) const {
    constexpr std::int64_t target = std::int64_t{2'000'000'000} * 100;
    std::int64_t rest = 0;
    if (granularity <= 0 ||
        __builtin_sub_overflow(target, latitude ? latOffset : lonOffset, &rest)) {
      return std::nullopt;
    }
    const std::int64_t raw = rest / granularity;
    std::int64_t nano = 0;
    if (__builtin_mul_overflow(raw, granularity, &nano) ||
        __builtin_add_overflow(nano, latitude ? latOffset : lonOffset, &nano)) {
      return std::nullopt;
    }
    // Within 32 bits and beyond both limits.
    if (nano / 100 > std::numeric_limits<std::int32_t>::max() || nano / 100 <= 1'800'000'000) {
      return std::nullopt;
    }
    return raw;
  }

  template <typename Indexes>
  bool refersLong(Indexes indexes) const {
    for (const auto index : indexes) {
      const auto at = static_cast<std::int64_t>(index);
      if (at >= 0 && static_cast<std::uint64_t>(at) < longString.size() &&
          longString[static_cast<std::size_t>(at)]) {
        return true;
      }
    }
    return false;
  }

  bool anyOff(protozero::iterator_range<protozero::pbf_reader::const_sint64_iterator> deltas,
              bool latitude) const {
    std::int64_t at = 0;
    for (const std::int64_t delta : deltas) {
      at = wrappingAdd(at, delta);
      if (off(at, latitude)) return true;
    }
    return false;
  }

  std::int64_t nowhereOrRefuse(bool latitude) const {
    const auto raw = nowhere(latitude);
    if (!raw) throw DataError("a block of nodes whose offsets place every node off the earth");
    return *raw;
  }
};

// Copies the field `in` is at as it is. The tag is taken first: reading the value may clear it.
void copyField(protozero::pbf_reader& in, protozero::pbf_writer& out) {
  const protozero::pbf_tag_type tag = in.tag();
  switch (in.wire_type()) {
    case protozero::pbf_wire_type::varint:
      out.add_uint64(tag, in.get_uint64());
      break;
    case protozero::pbf_wire_type::fixed64:
      out.add_fixed64(tag, in.get_fixed64());
      break;
    case protozero::pbf_wire_type::fixed32:
      out.add_fixed32(tag, in.get_fixed32());
      break;
    default:
      out.add_bytes(tag, in.get_view());
      break;
  }
}

bool isMessage(const protozero::pbf_reader& in) {
  return in.wire_type() == protozero::pbf_wire_type::length_delimited;
}

// A node, way or relation that is not dense: its problem, if any, and its id. A way may carry
// its nodes' locations, which the reader takes, as the last of each field, only where there are
// latitudes, and pairs with the node ids until either runs out: a node missing from the extract
// is placed by them, so they must be on the earth and one for each node.
const char* problemOf(protozero::pbf_reader object, protozero::pbf_tag_type kind,
                      const Block& block, std::int64_t& id) {
  const char* problem = nullptr;
  std::size_t refs = 0, lats = 0, lons = 0;
  while (object.next()) {
    const protozero::pbf_tag_type tag = object.tag();
    if (tag == objectId) {
      id = kind == groupNode ? object.get_sint64() : object.get_int64();
    } else if (kind == groupNode && (tag == nodeLat || tag == nodeLon)) {
      if (block.off(object.get_sint64(), tag == nodeLat)) problem = offEarth;
    } else if (kind == groupWay && (tag == wayRefs || tag == wayLat || tag == wayLon) &&
               isMessage(object)) {
      const auto values = object.get_packed_sint64();
      (tag == wayRefs ? refs : tag == wayLat ? lats : lons) = values.size();
      if (tag != wayRefs && block.anyOff(values, tag == wayLat)) problem = offEarth;
    } else if ((tag == objectKeys || tag == objectValues) && isMessage(object)) {
      if (block.refersLong(object.get_packed_uint32()) && problem == nullptr) problem = longTag;
    } else if (kind == groupRelation && tag == relationRoles && isMessage(object)) {
      if (block.refersLong(object.get_packed_int32()) && problem == nullptr) problem = longRole;
    } else {
      object.skip();
    }
  }
  if (lats > 0 && (lats != refs || lons != refs) && problem == nullptr) {
    problem = unmatchedLocations;
  }
  return problem;
}

// Whether anything in the group is wrong; relations only where a string is.
bool groupWrong(protozero::pbf_reader group, const Block& block) {
  while (group.next()) {
    const protozero::pbf_tag_type kind = group.tag();
    if (!isMessage(group)) {
      group.skip();
    } else if (kind == groupDense) {
      protozero::pbf_reader dense = group.get_message();
      while (dense.next()) {
        const protozero::pbf_tag_type tag = dense.tag();
        if ((tag == denseLat || tag == denseLon) && isMessage(dense)) {
          if (block.anyOff(dense.get_packed_sint64(), tag == denseLat)) return true;
        } else if (tag == denseKeysValues && block.anyLong && isMessage(dense)) {
          if (block.refersLong(dense.get_packed_int32())) return true;
        } else {
          dense.skip();
        }
      }
    } else if (kind == groupNode || kind == groupWay || (block.anyLong && kind == groupRelation)) {
      std::int64_t id = 0;
      if (problemOf(group.get_message(), kind, block, id) != nullptr) return true;
    } else {
      group.skip();
    }
  }
  return false;
}

class BlockRewriter {
 public:
  BlockRewriter(const Block& block, const PbfObjectFilter::Skipped& skipped)
      : block_(block), skipped_(skipped) {}

  void group(protozero::pbf_reader in, protozero::pbf_writer& out) {
    while (in.next()) {
      const protozero::pbf_tag_type kind = in.tag();
      if (!isMessage(in)) {
        copyField(in, out);
      } else if (kind == groupDense) {
        const std::string dense = this->dense(in.get_message());
        out.add_message(groupDense, dense);
      } else if (kind == groupNode || kind == groupWay || kind == groupRelation) {
        object(in.get_view(), kind, out);
      } else {
        copyField(in, out);
      }
    }
  }

 private:
  void tell(protozero::pbf_tag_type kind, std::int64_t id, const char* problem) {
    const char* name = kind == groupWay ? "way " : kind == groupRelation ? "relation " : "node ";
    skipped_(name + std::to_string(id) + ": " + problem);
  }

  void object(protozero::data_view view, protozero::pbf_tag_type kind, protozero::pbf_writer& out) {
    std::int64_t id = 0;
    const char* problem = problemOf(protozero::pbf_reader(view), kind, block_, id);
    if (problem == nullptr) {
      out.add_message(kind, view.data(), view.size());
      return;
    }
    tell(kind, id, problem);
    std::string kept;
    protozero::pbf_writer object(kept);
    protozero::pbf_reader in(view);
    while (in.next()) {
      const protozero::pbf_tag_type tag = in.tag();
      if (tag == objectKeys || tag == objectValues ||
          (kind == groupWay && (tag == wayLat || tag == wayLon))) {
        in.skip();
      } else if (kind == groupNode && (tag == nodeLat || tag == nodeLon)) {
        in.skip();
        object.add_sint64(tag, block_.nowhereOrRefuse(tag == nodeLat));
      } else {
        copyField(in, object);
      }
    }
    out.add_message(kind, kept);
  }

  // Dense nodes with the wrong ones made harmless.
  std::string dense(protozero::pbf_reader in) {
    std::vector<std::int64_t> ids, lats, lons;
    std::vector<std::int32_t> keysValues;
    bool hasKeysValues = false;
    std::string rest;  // the fields passed as they are
    protozero::pbf_writer kept(rest);
    const auto absolute = [](protozero::pbf_reader& field, std::vector<std::int64_t>& into) {
      std::int64_t at = 0;
      for (const std::int64_t delta : field.get_packed_sint64()) {
        at = wrappingAdd(at, delta);
        into.push_back(at);
      }
    };
    while (in.next()) {
      if (in.tag() == objectId && isMessage(in)) {
        absolute(in, ids);
      } else if (in.tag() == denseLat && isMessage(in)) {
        absolute(in, lats);
      } else if (in.tag() == denseLon && isMessage(in)) {
        absolute(in, lons);
      } else if (in.tag() == denseKeysValues && isMessage(in)) {
        hasKeysValues = true;
        for (const std::int32_t index : in.get_packed_int32()) keysValues.push_back(index);
      } else {
        copyField(in, kept);
      }
    }
    std::vector<std::int32_t> keptKeysValues;
    std::size_t next = 0;  // into keysValues
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // This node's pairs end at a 0; without any tags in the block there are none.
      const std::size_t start = next;
      while (next < keysValues.size() && keysValues[next] != 0) ++next;
      const std::size_t end = next;
      if (next < keysValues.size()) ++next;
      const bool placed = i < lats.size() && i < lons.size();
      const char* problem = nullptr;
      if (placed && (block_.off(lats[i], true) || block_.off(lons[i], false))) {
        problem = offEarth;
        lats[i] = block_.nowhereOrRefuse(true);
        lons[i] = block_.nowhereOrRefuse(false);
      } else if (block_.refersLong(std::vector<std::int32_t>(keysValues.begin() + start,
                                                             keysValues.begin() + end))) {
        problem = longTag;
      }
      if (problem != nullptr) tell(groupNode, ids[i], problem);
      if (problem == nullptr) {
        keptKeysValues.insert(keptKeysValues.end(), keysValues.begin() + start,
                              keysValues.begin() + end);
      }
      if (hasKeysValues) keptKeysValues.push_back(0);
    }
    // Pairs past the last node, which the reader refuses, stay for it to see.
    keptKeysValues.insert(keptKeysValues.end(), keysValues.begin() + next, keysValues.end());
    const auto deltas = [](const std::vector<std::int64_t>& values) {
      std::vector<std::int64_t> out;
      std::int64_t before = 0;
      for (const std::int64_t value : values) {
        out.push_back(wrappingAdd(value, -before));
        before = value;
      }
      return out;
    };
    const std::vector<std::int64_t> idDeltas = deltas(ids), latDeltas = deltas(lats),
                                    lonDeltas = deltas(lons);
    kept.add_packed_sint64(objectId, idDeltas.begin(), idDeltas.end());
    kept.add_packed_sint64(denseLat, latDeltas.begin(), latDeltas.end());
    kept.add_packed_sint64(denseLon, lonDeltas.begin(), lonDeltas.end());
    if (hasKeysValues) {
      kept.add_packed_int32(denseKeysValues, keptKeysValues.begin(), keptKeysValues.end());
    }
    return rest;
  }

  const Block& block_;
  const PbfObjectFilter::Skipped& skipped_;
};

// The block rewritten with its wrong objects made harmless; none when nothing is wrong.
std::optional<std::string> checked(std::string_view data, const PbfObjectFilter::Skipped& skipped) {
  Block block;
  std::vector<protozero::data_view> groups;
  protozero::pbf_reader in(data.data(), data.size());
  while (in.next()) {
    switch (in.tag()) {
      case blockStrings: {
        protozero::pbf_reader strings = in.get_message();
        while (strings.next(1)) {
          const bool tooLong = strings.get_view().size() > osmium::max_osm_string_length;
          block.longString.push_back(tooLong);
          block.anyLong = block.anyLong || tooLong;
        }
        break;
      }
      case blockGroup:
        groups.push_back(in.get_view());
        break;
      case blockGranularity:
        block.granularity = in.get_int32();
        break;
      case blockLatOffset:
        block.latOffset = in.get_int64();
        break;
      case blockLonOffset:
        block.lonOffset = in.get_int64();
        break;
      default:
        in.skip();
    }
  }
  bool wrong = block.anyLong;
  for (std::size_t i = 0; i < groups.size() && !wrong; ++i) {
    wrong = groupWrong(protozero::pbf_reader(groups[i]), block);
  }
  if (!wrong) return std::nullopt;
  std::string rewritten;
  protozero::pbf_writer out(rewritten);
  BlockRewriter rewriter(block, skipped);
  protozero::pbf_reader again(data.data(), data.size());
  while (again.next()) {
    if (again.tag() == blockStrings && isMessage(again)) {
      std::string strings;
      protozero::pbf_writer table(strings);
      protozero::pbf_reader in = again.get_message();
      while (in.next()) {
        const protozero::pbf_tag_type tag = in.tag();
        const auto text = in.get_view();
        table.add_bytes(
            tag, text.size() > osmium::max_osm_string_length ? protozero::data_view() : text);
      }
      out.add_message(blockStrings, strings);
    } else if (again.tag() == blockGroup && isMessage(again)) {
      std::string group;
      protozero::pbf_writer groupOut(group);
      rewriter.group(again.get_message(), groupOut);
      out.add_message(blockGroup, group);
    } else {
      copyField(again, out);
    }
  }
  return rewritten;
}

std::uint32_t bigEndian(const char* bytes) {
  const auto byte = [&](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

void putBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xff);
}

// The name of a blob's compression, for a message.
const char* compressionName(protozero::pbf_tag_type field) {
  return field == blobZlib   ? "zlib"
         : field == blobLzma ? "lzma"
         : field == blobLz4  ? "lz4"
                             : "zstd";
}

// Decompresses `compressed` into all of `out`; false where it is damaged or of another size.
bool decompress(protozero::pbf_tag_type compression, std::string_view compressed,
                std::string& out) {
  switch (compression) {
    case blobZlib: {
      uLongf size = static_cast<uLongf>(out.size());
      return uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(compressed.data()),
                        static_cast<uLong>(compressed.size())) == Z_OK &&
             size == out.size();
    }
    case blobLz4:
      return LZ4_decompress_safe(compressed.data(), out.data(), static_cast<int>(compressed.size()),
                                 static_cast<int>(out.size())) == static_cast<int>(out.size());
    case blobZstd: {
      const std::size_t size =
          ZSTD_decompress(out.data(), out.size(), compressed.data(), compressed.size());
      return !ZSTD_isError(size) && size == out.size();
    }
    default: {
      // The format leaves the container open: xz and the older lzma alike are read. The memory
      // is bounded by the largest preset's dictionary (64 MiB) and the decoder's own, in each
      // of the blobs decompressed at once.
      lzma_stream stream = LZMA_STREAM_INIT;
      if (lzma_auto_decoder(&stream, std::uint64_t{72} << 20, 0) != LZMA_OK) return false;
      stream.next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
      stream.avail_in = compressed.size();
      stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
      stream.avail_out = out.size();
      const lzma_ret end = lzma_code(&stream, LZMA_FINISH);
      const bool whole = end == LZMA_STREAM_END && stream.avail_out == 0;
      lzma_end(&stream);
      return whole;
    }
  }
}

// The block a blob holds.
struct Held {
  std::string_view block;
  bool readable = true;  // the reader reads the blob as it is: it reads only raw and zlib blobs
};

// The block a blob holds, decompressed into `storage` where it is compressed; none where it
// holds none or its zlib data cannot be read, for the reader to refuse. Throws `DataError`
// where data in a compression the reader does not read cannot be decompressed.
std::optional<Held> blockOf(std::string_view blob, std::string& storage) {
  protozero::pbf_reader in(blob.data(), blob.size());
  std::optional<std::string_view> raw, compressed;
  protozero::pbf_tag_type compression = blobZlib;
  std::int64_t rawSize = -1;
  while (in.next()) {
    const protozero::pbf_tag_type tag = in.tag();
    if (tag == blobRaw && isMessage(in)) {
      const auto view = in.get_view();
      raw = std::string_view(view.data(), view.size());
    } else if (tag == blobRawSize && in.wire_type() == protozero::pbf_wire_type::varint) {
      rawSize = in.get_int32();
    } else if ((tag == blobZlib || tag == blobLzma || tag == blobLz4 || tag == blobZstd) &&
               isMessage(in)) {
      const auto view = in.get_view();
      compressed = std::string_view(view.data(), view.size());
      compression = tag;
    } else {
      in.skip();
    }
  }
  if (raw) return Held{*raw};
  if (!compressed) return std::nullopt;
  const bool readable = compression == blobZlib;
  if (rawSize > 0 && static_cast<std::uint64_t>(rawSize) <= largestBlob) {
    storage.resize(static_cast<std::size_t>(rawSize));
    if (decompress(compression, *compressed, storage)) return Held{storage, readable};
  }
  if (readable) return std::nullopt;
  throw DataError(std::string("a blob compressed with ") + compressionName(compression) +
                  " that cannot be decompressed");
}

// The size of the blob a BlobHeader announces; none where it is not one or the blob is too large.
std::optional<std::size_t> dataSizeOf(std::string_view header) {
  try {
    protozero::pbf_reader in(header.data(), header.size());
    std::optional<std::size_t> size;
    while (in.next()) {
      if (in.tag() == headerDataSize && in.wire_type() == protozero::pbf_wire_type::varint) {
        const std::int32_t announced = in.get_int32();
        if (announced >= 0 && static_cast<std::size_t>(announced) <= largestBlob) size = announced;
      } else {
        in.skip();
      }
    }
    return size;
  } catch (const protozero::exception&) {
    return std::nullopt;
  }
}

// The kinds of object a block holds.
osmium::osm_entity_bits::type kindsIn(std::string_view block) {
  auto kinds = osmium::osm_entity_bits::nothing;
  protozero::pbf_reader in(block.data(), block.size());
  while (in.next()) {
    if (in.tag() != blockGroup || !isMessage(in)) {
      in.skip();
      continue;
    }
    protozero::pbf_reader group = in.get_message();
    while (group.next()) {
      const protozero::pbf_tag_type kind = group.tag();
      kinds |= kind == groupNode || kind == groupDense ? osmium::osm_entity_bits::node
               : kind == groupWay                      ? osmium::osm_entity_bits::way
               : kind == groupRelation                 ? osmium::osm_entity_bits::relation
                                                       : osmium::osm_entity_bits::changeset;
      group.skip();
    }
  }
  return kinds;
}

// The blob `whole`, with its framing, as it is to be passed on, and the objects made harmless;
// nothing where it is a block without objects of `kinds`.
PbfObjectFilter::Checked checkedBlob(std::string whole, std::size_t headerSize,
                                     std::uint64_t offset, osmium::osm_entity_bits::type kinds) {
  PbfObjectFilter::Checked result;
  result.offset = offset;
  const std::string_view header = std::string_view(whole).substr(4, headerSize);
  const std::string_view data = std::string_view(whole).substr(4 + headerSize);
  std::optional<std::string> rewritten;
  std::string type;
  bool unwanted = false;
  try {
    protozero::pbf_reader in(header.data(), header.size());
    while (in.next()) {
      if (in.tag() == headerType && isMessage(in)) {
        type = in.get_string();
      } else {
        in.skip();
      }
    }
    std::string storage;
    const auto held =
        type == "OSMData" || type == "OSMHeader" ? blockOf(data, storage) : std::nullopt;
    if (held && type == "OSMData") {
      rewritten =
          checked(held->block, [&result](const std::string& what) { result.told.push_back(what); });
    }
    // The reader would decompress it again only to find nothing it reads.
    unwanted = held && type == "OSMData" && (kindsIn(held->block) & kinds) == 0;
    // Passed on uncompressed, which the reader reads.
    if (held && !held->readable && !rewritten) rewritten = std::move(storage);
  } catch (const protozero::exception&) {
    rewritten.reset();  // not well formed: for the reader to refuse
    result.told.clear();
    unwanted = false;
  }
  if (unwanted) {
    result.rewritten = rewritten.has_value();  // for the readings of other kinds
    return result;
  }
  if (!rewritten) {
    result.bytes = std::move(whole);
    return result;
  }
  result.rewritten = true;
  std::string blob;
  protozero::pbf_writer blobOut(blob);
  blobOut.add_bytes(blobRaw, *rewritten);
  blobOut.add_int32(blobRawSize, static_cast<std::int32_t>(rewritten->size()));
  std::string newHeader;
  protozero::pbf_writer headerOut(newHeader);
  headerOut.add_string(headerType, type);
  headerOut.add_int32(headerDataSize, static_cast<std::int32_t>(blob.size()));
  putBigEndian(result.bytes, static_cast<std::uint32_t>(newHeader.size()));
  result.bytes += newHeader;
  result.bytes += blob;
  return result;
}

}  // namespace

void PbfObjectFilter::passOldest() {
  Checked checked = checking_.front().get();
  checking_.pop_front();
  if (checked.rewritten) findings_.rewritten.insert(checked.offset);
  for (const std::string& what : checked.told) skipped_(what);
  sink_(checked.bytes);
}

void PbfObjectFilter::feed(std::string_view bytes) {
  if (passing_) {
    sink_(bytes);
    return;
  }
  pending_ += bytes;
  std::size_t used = 0;
  while (pending_.size() - used >= 4) {
    const std::size_t headerSize = bigEndian(pending_.data() + used);
    std::optional<std::size_t> dataSize;
    if (headerSize <= largestHeader) {
      if (pending_.size() - used < 4 + headerSize) break;
      dataSize = dataSizeOf(std::string_view(pending_).substr(used + 4, headerSize));
    }
    if (!dataSize) {
      passing_ = true;
      break;
    }
    const std::size_t size = 4 + headerSize + *dataSize;
    if (pending_.size() - used < size) break;
    const std::uint64_t offset = offset_ + used;
    if (completing_) {
      // Decompressing is most of the cost: several blobs at a time, passed on in their order.
      checking_.push_back(checkers_->submit(
          [whole = pending_.substr(used, size), headerSize, offset, kinds = kinds_]() mutable {
            return checkedBlob(std::move(whole), headerSize, offset, kinds);
          }));
      if (checking_.size() >= checkedAtOnce) passOldest();
    } else if (findings_.rewritten.contains(offset)) {
      sink_(checkedBlob(pending_.substr(used, size), headerSize, offset, kinds_).bytes);
    } else {
      sink_(std::string_view(pending_).substr(used, size));
    }
    used += size;
  }
  if (passing_) {
    // Framing the reader will refuse: from here on everything passes as it is.
    while (!checking_.empty()) passOldest();
    sink_(std::string_view(pending_).substr(used));
    pending_.clear();
    return;
  }
  pending_.erase(0, used);
  offset_ += used;
}

void PbfObjectFilter::finish() {
  while (!checking_.empty()) passOldest();
  sink_(pending_);
  // Bytes that are no whole blob at the end are the reader's to refuse, as at every reading.
  if (!passing_) findings_.complete = true;
  pending_.clear();
}

}  // namespace pelsund
