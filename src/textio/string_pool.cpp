#include "textio/string_pool.h"

#include "textio/fatal_error.h"

namespace tarvek {

void StringPool::take(std::size_t bytes) {
  if (bytes > capacity - used_) {
    raiseFatal(failure::outOfStringSpace,
               "out of string space: the texts held at once exceed " + std::to_string(capacity) +
                   " bytes (an input line or a geocoder answer is too long)");
  }
  used_ += bytes;
}

void StringPool::give(std::size_t bytes) noexcept { used_ -= bytes; }

PooledText::PooledText(StringPool& pool, std::string_view initial) : pool_(&pool) {
  assign(initial);
}

PooledText::~PooledText() { pool_->give(charged_); }

void PooledText::recharge(std::size_t newLength) {
  const std::size_t needed = StringPool::footprint(newLength);
  if (needed > charged_) {
    pool_->take(needed - charged_);
  } else {
    pool_->give(charged_ - needed);
  }
  charged_ = needed;
}

void PooledText::assign(std::string_view text) {
  recharge(text.size());
  text_.assign(text);
}

void PooledText::append(std::string_view bytes) {
  recharge(text_.size() + bytes.size());
  text_.append(bytes);
}

void PooledText::clear() noexcept {
  pool_->give(charged_);
  charged_ = 0;
  text_.clear();
}

PoolCharge::PoolCharge(StringPool& pool, std::size_t bytes) : pool_(&pool), bytes_(bytes) {
  pool.take(bytes);
}

PoolCharge::~PoolCharge() { pool_->give(bytes_); }

}  // namespace tarvek
