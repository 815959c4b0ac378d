#pragma once

#include <string>

namespace pelsund {

/// Has the kernel read the regular file at `path` into the page cache, a few megabytes at a
/// time, without copying it here; returns once the reads are queued. Does nothing for any other
/// kind of file, one it cannot open, or one larger than a quarter of the machine's memory, whose
/// pages would push out those of others.
void readAhead(const std::string& path);

}  // namespace pelsund
