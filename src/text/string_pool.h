#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvek {

/// The run's string space. The texts the run holds (the settings, the separator line, the line
/// being read and its trimmed copy, a record's captured fields, the geocoder's answer) and the
/// buffers of the open files are all charged here, against a fixed capacity of 59,978 bytes.
/// A text is charged its length rounded up to an even number plus 2 bytes; an empty text costs
/// nothing. Space comes back as soon as a text shrinks or is dropped, so there is nothing to
/// compact: a request that does not fit ends the run with failure 14. Short-lived pieces that
/// are written out at once (a composed output line, say) are not charged.
class StringPool {
 public:
  static constexpr std::size_t capacity = 59978;

  /// The bytes a text of `length` bytes occupies.
  static constexpr std::size_t footprint(std::size_t length) {
    // The length rounded up to even, and two bytes of length in front.
    return length == 0 ? 0 : (length + 3) & ~std::size_t{1};
  }

  /// Takes `bytes` more; raises failure 14 when they do not fit, leaving the charge unchanged.
  void take(std::size_t bytes) {
    if (bytes > capacity - used_) [[unlikely]]
      refuse();
    used_ += bytes;
  }
  /// Gives back `bytes` taken earlier.
  void give(std::size_t bytes) noexcept { used_ -= bytes; }
  /// Replaces a charge of `held` bytes taken earlier by one of `bytes`: as giving the one back
  /// and taking the other would, but in one step. Raises failure 14 when they do not fit,
  /// leaving the charge unchanged.
  void retake(std::size_t held, std::size_t bytes) {
    // No sum can wrap: a charge is the footprint of a text, and texts are short.
    const std::size_t next = used_ - held + bytes;
    if (next > capacity) [[unlikely]]
      refuse();
    used_ = next;
  }
  /// The bytes taken and not given back.
  std::size_t used() const noexcept { return used_; }

 private:
  [[noreturn]] static void refuse();

  std::size_t used_ = 0;
};

/// The pool space of one held text, kept at the footprint of the text's present length.
class TextCharge {
 public:
  explicit TextCharge(StringPool& pool) noexcept : pool_(&pool) {}
  TextCharge(const TextCharge&) = delete;
  TextCharge& operator=(const TextCharge&) = delete;
  ~TextCharge() { pool_->give(charged_); }

  /// Charges for a text of `length` bytes instead; raises failure 14 (and keeps the old charge)
  /// when it does not fit.
  void recharge(std::size_t length) {
    const std::size_t needed = StringPool::footprint(length);
    pool_->retake(charged_, needed);
    charged_ = needed;
  }
  /// Gives the whole charge back.
  void release() noexcept {
    pool_->give(charged_);
    charged_ = 0;
  }

 private:
  StringPool* pool_;
  std::size_t charged_ = 0;
};

/// A text the run holds, charged to a `StringPool` for as long as it lives at its present size.
class PooledText {
 public:
  explicit PooledText(StringPool& pool) noexcept : charge_(pool) {}
  PooledText(StringPool& pool, std::string_view initial) : charge_(pool) { assign(initial); }

  // Every line read and every field captured goes through these, so they stay inline.

  /// Replaces the text; raises failure 14 (and keeps the old text) when the new one does not fit.
  /// `text` may be a part of this very text.
  void assign(std::string_view text) {
    charge_.recharge(text.size());
    place(0, text);
  }
  /// Appends bytes; raises failure 14 (and keeps the old text) when they do not fit.
  void append(std::string_view bytes) {
    charge_.recharge(length_ + bytes.size());
    place(length_, bytes);
  }
  /// Empties the text and gives its space back.
  void clear() noexcept {
    charge_.release();
    length_ = 0;
  }

  std::string_view view() const noexcept { return {room_.data(), length_}; }
  operator std::string_view() const noexcept { return view(); }
  bool empty() const noexcept { return length_ == 0; }
  std::size_t size() const noexcept { return length_; }

 private:
  /// Puts `bytes` at `at`, growing the room when they do not fit it; the text then ends there.
  void place(std::size_t at, std::string_view bytes) {
    if (bytes.size() > room_.size() - at) [[unlikely]] {
      placeInLargerRoom(at, bytes);
    } else if (!bytes.empty()) {
      // An empty view may hold no pointer at all, which memmove must not be given.
      std::memmove(room_.data() + at, bytes.data(), bytes.size());
    }
    length_ = at + bytes.size();
  }
  void placeInLargerRoom(std::size_t at, std::string_view bytes);

  TextCharge charge_;
  // A room that only grows, with the text's length kept apart: a field is assigned for every
  // record, and std::string's assign takes a general path that costs several times the copy.
  std::string room_ = std::string(15, '\0');
  std::size_t length_ = 0;
};

/// A text the run holds as a copy of another one that outlives it, charged to the pool exactly
/// as a `PooledText` copy would be, without copying the bytes.
class PooledView {
 public:
  explicit PooledView(StringPool& pool) noexcept : charge_(pool) {}

  /// Replaces the text; raises failure 14 (and keeps the old text) when the new one does not fit.
  void assign(std::string_view text) {
    charge_.recharge(text.size());
    text_ = text;
  }

  std::string_view view() const noexcept { return text_; }
  operator std::string_view() const noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }

 private:
  TextCharge charge_;
  std::string_view text_;
};

/// A fixed charge on the pool for as long as the object lives (an open file's buffer).
class PoolCharge {
 public:
  PoolCharge(StringPool& pool, std::size_t bytes);
  PoolCharge(const PoolCharge&) = delete;
  PoolCharge& operator=(const PoolCharge&) = delete;
  ~PoolCharge();

 private:
  StringPool* pool_;
  std::size_t bytes_;
};

}  // namespace tarvek
