#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelsund {

/// The longest address pelsund reads, in bytes: far above any real one (a caller's command line
/// holds at most 124 bytes), and short enough that no reading of it grows large. A longer one
/// is not looked up.
inline constexpr std::size_t maxAddressBytes = 1024;

/// What the caller asks for.
struct Request {
  /// The address to locate, as bytes; empty when it is longer than `maxAddressBytes`.
  std::string address;
  /// The address's length in bytes, blanks between arguments included.
  std::size_t addressLength = 0;
  /// With the switch "/q" nothing but errors is shown; otherwise the answer line is shown too.
  bool quiet = false;
};

/// The request in the program's arguments (without the program name): "ADDRESS /q". A caller
/// that hands the command line over through a shell splits the address at its blanks, so all
/// arguments before the trailing switch are joined again with one blank each; past
/// `maxAddressBytes` they are only measured, never joined.
Request readRequest(const std::vector<std::string>& arguments);

}  // namespace pelsund
