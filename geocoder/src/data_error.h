#pragma once

#include <stdexcept>

namespace pelsund {

/// A data source that pelsund needs could not be read; the message says which and why. It ends
/// the lookup with status 500.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A failure told once already, for many lookups: it ends a lookup as a `DataError` does, but
/// without a line of its own.
class ToldFailure : public DataError {
 public:
  using DataError::DataError;
};

}  // namespace pelsund
