#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace pelsund {

/// The translations held in a compiled message catalog (the binary ".mo" form of gettext).
using MessageCatalog = std::unordered_map<std::string, std::string>;

/// The original-to-translation pairs of the catalog bytes `bytes`, in either byte order.
/// Throws `DataError` naming `sourceName` when the bytes are not such a catalog.
MessageCatalog parseMessageCatalog(std::string_view bytes, std::string_view sourceName);

}  // namespace pelsund
