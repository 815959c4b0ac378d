#pragma once

#include <string>

namespace pelsund {

/// The path that `path` leads to, absolute and free of links: each link on the way is followed
/// as the kernel follows one, and a missing part ends nothing (what follows it is taken as
/// written). A link in a sticky folder that anyone may write to (as /tmp) is followed only when
/// it belongs to the caller or to the folder's owner, the rule by which the kernel protects
/// links where it is asked to: another user's link there may point anywhere. Throws
/// `DataError` with one line for such a link, and for a loop of links.
std::string followLinks(const std::string& path);

}  // namespace pelsund
