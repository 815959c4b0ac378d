#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund prefetch [-j N] [FILE]" (`arguments` are the words after "prefetch"): looks up
/// every address of FILE (or standard input), one a line, CP437 or UTF-8, LF or CR LF, through
/// the chain in force, N at a time (4 by default), so that the answer cache holds the servers'
/// answers for all of them. Each server's rate limit holds as for single calls. On a terminal
/// a progress bar with the time left is shown on standard error. An answer that could not be
/// written to the cache counts as a failure. SIGINT and SIGTERM stop it at once: no request
/// waiting for its turn is sent, those in flight are kept. Returns 0 when every lookup got an
/// answer, 1 when some failed or the input cannot be read, 2 for wrong arguments, 130 when
/// interrupted.
int runPrefetch(const std::vector<std::string>& arguments);

}  // namespace pelsund
