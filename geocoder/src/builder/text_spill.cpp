#include "builder/text_spill.h"

#include "data_error.h"

namespace pelsund {
namespace {

constexpr std::size_t writeBuffer = std::size_t{64} << 10;

}  // namespace

TextSpill::TextSpill(std::size_t memory, std::string path, FileSeam* seam)
    : memory_(memory), path_(std::move(path)), seam_(seam) {}

TextSpill::Place TextSpill::add(std::string_view text) {
  if (text.size() > UINT32_MAX) throw DataError("a text of more than 4 GiB for " + path_);
  const Place place{file_ ? file_->size() : held_.size(), static_cast<std::uint32_t>(text.size())};
  if (!file_ && held_.size() + text.size() > memory_) {
    file_ = std::make_unique<SpillFile>(path_, *seam_, writeBuffer);
    file_->append(held_.data(), held_.size());
    held_ = {};
  }
  if (file_) {
    file_->append(text.data(), text.size());
  } else {
    // Reserved whole: pages are taken only as they are filled, and growing never doubles.
    if (held_.capacity() < memory_) held_.reserve(memory_);
    held_ += text;
  }
  return place;
}

void TextSpill::read(Place place, std::string& text) {
  if (!file_) {
    text.assign(held_, static_cast<std::size_t>(place.offset), place.size);
    return;
  }
  // Read only once every text is in.
  if (!flushed_) {
    file_->flush();
    flushed_ = true;
  }
  text.resize(place.size);
  file_->readAt(place.offset, text.data(), place.size);
}

}  // namespace pelsund
