#include "builder/record_text.h"

#include <cstring>

#include "data_error.h"

namespace pelsund {
namespace {

// A spilled text is put after its size, since the record has room only for where it starts.
constexpr std::size_t sizeBytes = sizeof(std::uint32_t);

}  // namespace

RecordText::RecordText(std::string_view text, TextSpill& spill) {
  if (text.size() <= held) {
    size_ = static_cast<std::uint8_t>(text.size());
    std::memcpy(bytes_.data(), text.data(), text.size());
    return;
  }
  if (text.size() > UINT32_MAX) throw DataError("a text of more than 4 GiB in one record");
  const auto size = static_cast<std::uint32_t>(text.size());
  char sizeText[sizeBytes];
  for (std::size_t i = 0; i < sizeBytes; ++i) sizeText[i] = static_cast<char>(size >> (8 * i));
  std::uint64_t offset = spill.add({sizeText, sizeBytes}).offset;
  spill.add(text);
  if (offset >> (8 * held) != 0) throw DataError("more than 256 TiB of texts in one build");
  size_ = spilled;
  for (char& byte : bytes_) {
    byte = static_cast<char>(offset & 0xff);
    offset >>= 8;
  }
}

std::string_view RecordText::text(TextSpill& spill, std::string& buffer) const {
  if (size_ != spilled) return {bytes_.data(), size_};
  std::uint64_t offset = 0;
  for (std::size_t i = held; i-- > 0;) offset = offset << 8 | static_cast<unsigned char>(bytes_[i]);
  spill.read({offset, sizeBytes}, buffer);
  std::uint32_t size = 0;
  for (std::size_t i = sizeBytes; i-- > 0;)
    size = size << 8 | static_cast<unsigned char>(buffer[i]);
  spill.read({offset + sizeBytes, size}, buffer);
  return buffer;
}

}  // namespace pelsund
