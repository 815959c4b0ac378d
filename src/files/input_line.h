#pragma once

#include <string_view>

#include "text/string_pool.h"

namespace tarvek {

/// A line read from an input file, charged to the pool at the footprint of its length, as a
/// copy of it would be. A line that lies whole in the file's block is held as a view into the
/// block, valid until the next read or end test of that file; any other line is assembled in a
/// copy of its own.
class InputLine {
 public:
  explicit InputLine(StringPool& pool) noexcept : viewCharge_(pool), copy_(pool) {}

  /// Holds `inBlock` in place of the previous line; raises failure 14 (the line is empty then)
  /// when it does not fit beside the texts held elsewhere.
  void refer(std::string_view inBlock) {
    // The view's charge goes straight from the old line's footprint to the new one's.
    if (!copy_.empty()) copy_.clear();
    text_ = {};
    viewCharge_.recharge(inBlock.size());
    text_ = inBlock;
  }
  /// Drops the previous line and gives the copy to assemble the next one in; `holdCopy` then
  /// makes it the line.
  PooledText& beginCopy() noexcept {
    drop();
    return copy_;
  }
  /// Makes the copy assembled since `beginCopy` the line.
  void holdCopy() noexcept { text_ = copy_.view(); }

  std::string_view view() const noexcept { return text_; }
  operator std::string_view() const noexcept { return text_; }
  std::size_t size() const noexcept { return text_.size(); }

 private:
  void drop() noexcept {
    viewCharge_.release();
    copy_.clear();
    text_ = {};
  }

  TextCharge viewCharge_;
  PooledText copy_;
  std::string_view text_;
};

}  // namespace tarvek
