/*
 * Charges bytes to a shared pool for a PoolCharge's lifetime; refuse ends in a fatal failure.
 */
#include "textio/string_pool.h"

#include "textio/fatal_error.h"

namespace tarvek {

void StringPool::refuse() {
  raiseFatal(failure::outOfStringSpace,
             "out of string space: the texts held at once exceed " + std::to_string(capacity) +
                 " bytes (an input line or a geocoder answer is too long)");
}

PoolCharge::PoolCharge(StringPool& pool, std::size_t bytes) : pool_(&pool), bytes_(bytes) {
  // If this throws, the destructor does not run, so nothing is given back.
  pool.take(bytes);
}

PoolCharge::~PoolCharge() { pool_->give(bytes_); }

}  // namespace tarvek
