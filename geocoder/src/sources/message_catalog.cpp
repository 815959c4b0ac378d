/*
 * Turns the bytes of a compiled catalog into a map from original to translated strings. The reader
 * settles the byte order from the first word, and every later read goes through its bounds checks.
 * The parser then walks two parallel tables of descriptors, pairing their entries by position.
 */
#include "sources/message_catalog.h"

#include <cstdint>

#include "data_error.h"

namespace pelsund {
namespace {

constexpr std::uint32_t catalogMagic = 0x950412de;
constexpr std::size_t headerSize = 28;

class CatalogReader {
 public:
  CatalogReader(std::string_view bytes, std::string_view sourceName)
      : bytes_(bytes), sourceName_(sourceName) {
    if (bytes.size() < headerSize) fail();
    if (word(0) != catalogMagic) {
      swapped_ = true;
      if (word(0) != catalogMagic) fail();
    }
  }

  // Unswapped, the byte at the highest offset is the most significant: de 12 04 95 reads as
  // 0x950412de.
  std::uint32_t word(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) fail();
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[offset + (swapped_ ? i : 3 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

  // The string described by the (length, offset) pair at `descriptor`.
  std::string_view string(std::size_t descriptor) const {
    const std::uint32_t length = word(descriptor);
    const std::uint32_t offset = word(descriptor + 4);
    if (offset > bytes_.size() || bytes_.size() - offset < length) fail();
    return bytes_.substr(offset, length);
  }

  [[noreturn]] void fail() const {
    throw DataError(std::string(sourceName_) + " is not a readable message catalog");
  }

 private:
  std::string_view bytes_;
  std::string_view sourceName_;
  bool swapped_ = false;
};

}  // namespace

MessageCatalog parseMessageCatalog(std::string_view bytes, std::string_view sourceName) {
  const CatalogReader reader(bytes, sourceName);
  const std::uint32_t count = reader.word(8);
  const std::uint32_t originals = reader.word(12);
  const std::uint32_t translations = reader.word(16);
  // Each descriptor takes 8 bytes, so 100 bytes hold at most 12; a larger count fails before the
  // loop.
  if (count > bytes.size() / 8) reader.fail();
  MessageCatalog catalog;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The map copies both strings, and the first of two equal originals stays.
    catalog.emplace(reader.string(originals + std::size_t{8} * i),
                    reader.string(translations + std::size_t{8} * i));
  }
  return catalog;
}

}  // namespace pelsund
