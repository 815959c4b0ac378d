#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The file in the current directory that receives the answer line.
inline constexpr const char* answerFile = "PELSUND.SNG";

/// Writes `line` as the whole of `answerFile`. False, with errno, when it is not all there.
bool writeAnswerFile(std::string_view line);

/// The diagnostic line for an answer file that could not be written with `error` (an errno).
std::string answerFileFailure(int error);

}  // namespace pelsund
