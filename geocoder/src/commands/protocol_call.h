#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// The file in the current directory that receives the answer line.
inline constexpr const char* answerFile = "PELSUND.SNG";

/// The call "pelsund ADDRESS /q" (`arguments` without the program name): writes the answer
/// line to `answerFile`, and shows it too without "/q". Returns the exit status: success
/// whatever the answer, failure only when the answer cannot be written.
int answerProtocolCall(const std::vector<std::string>& arguments);

}  // namespace pelsund
