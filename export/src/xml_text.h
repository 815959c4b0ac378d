#pragma once

#include <string>
#include <string_view>

namespace tarvek::exporter {

/// `utf8` as XML 1.0 can hold it: control bytes other than tab and line feed, which no XML
/// document may contain (not even as character references), become U+FFFD.
std::string xmlText(std::string_view utf8);

}  // namespace tarvek::exporter
