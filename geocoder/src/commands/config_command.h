#pragma once

namespace pelsund {

/// "pelsund config": shows the configuration file looked for, the chain of sources in force
/// with where each came from and its settings, and the answer cache. Returns 0, or 1 with the
/// reason on standard error when the configuration is wrong.
int runConfig();

}  // namespace pelsund
