#pragma once

#include <cstdint>
#include <string>

namespace pelsund {

/// Which file a program was started from: a service started from another file is another
/// build, whatever its version says.
struct ProgramStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
};

/// What a client and the lookup service must share to exchange answers: pelsund's version, the
/// version of the frames and the file the service runs from.
std::string serviceIdentity(const ProgramStamp& service);

/// The socket's name in the service directory: one for each identity, so that services of
/// different builds never meet.
std::string socketName(const std::string& identity);
/// The name of the lock that the service of `identity` holds for its life.
std::string lockName(const std::string& identity);

}  // namespace pelsund
