#pragma once

#include <string>
#include <string_view>

#include "data_error.h"

namespace pelsund {

/// A setting that is missing or wrong.
class SettingError : public DataError {
 public:
  SettingError(std::string key, const std::string& reason)
      : DataError(reason), key_(std::move(key)) {}
  /// The key of the setting, empty when the fault lies with no one setting.
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

/// The setting `key` with the value `text`, a whole number from `least` to `most`. Throws
/// `SettingError` "KEY must be a whole number from LEAST to MOST, not "TEXT"" for anything
/// else.
long long wholeSetting(const std::string& key, std::string_view text, long long least,
                       long long most);

/// The setting `key` with the value `text`, a decimal number with a point ("2", "0.5", no
/// exponent) from `least` to `most`, bounds that keep every time and rate computed from it in
/// range. Throws `SettingError` "KEY must be a number from LEAST to MOST, not "TEXT"" for
/// anything else.
double decimalSetting(const std::string& key, std::string_view text, double least, double most);

/// The setting `key` with the value `text`, a number of bytes from `least` to `most`: a whole
/// number, or one followed by K, M or G for KiB, MiB or GiB ("512M", "2G", "1500000000").
/// Throws `SettingError` "KEY must be a size ... from LEAST to MOST, not "TEXT"" for anything
/// else.
unsigned long long sizeSetting(const std::string& key, std::string_view text,
                               unsigned long long least, unsigned long long most);

}  // namespace pelsund
