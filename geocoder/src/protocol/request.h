#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// What the caller asks for.
struct Request {
  /// The address to locate, as bytes.
  std::string address;
  /// With the switch "/q" nothing but errors is shown; otherwise the answer line is shown too.
  bool quiet = false;
};

/// The request in the program's arguments (without the program name): "ADDRESS /q". A caller
/// that hands the command line over through a shell splits the address at its blanks, so all
/// arguments before the trailing switch are joined again with one blank each.
Request readRequest(const std::vector<std::string>& arguments);

}  // namespace pelsund
