#pragma once

namespace tarvek {

/// How a file number was opened.
enum class FileKind { probe, append, input, output };

}  // namespace tarvek
