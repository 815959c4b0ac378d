#include "text/string_pool.h"

#include <algorithm>

#include "failure/fatal_error.h"

namespace tarvek {

void StringPool::refuse() {
  raiseFatal(failure::outOfStringSpace,
             "out of string space: the texts held at once exceed " + std::to_string(capacity) +
                 " bytes (an input line or a geocoder answer is too long)");
}

void PooledText::placeInLargerRoom(std::size_t at, std::string_view bytes) {
  // The bytes are copied before the old room goes: they may lie in it.
  std::string larger(std::max(at + bytes.size(), 2 * room_.size()), '\0');
  std::memcpy(larger.data(), room_.data(), at);
  std::memcpy(larger.data() + at, bytes.data(), bytes.size());
  room_.swap(larger);
}

PoolCharge::PoolCharge(StringPool& pool, std::size_t bytes) : pool_(&pool), bytes_(bytes) {
  pool.take(bytes);
}

PoolCharge::~PoolCharge() { pool_->give(bytes_); }

}  // namespace tarvek
