#pragma once

#include <string>
#include <string_view>

namespace tarvek {

/// The reason, for a line on standard error, why the dossier `file`, whose start holds LF line
/// ends and no CR, is refused: Tarvek would read it as one line. It says how to convert it.
std::string lineFeedsOnlyRefusal(std::string_view file);

}  // namespace tarvek
