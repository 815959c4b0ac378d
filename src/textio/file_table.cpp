/*
 * Keeps the open files in a map from number to owned TextFile and routes each operation to the
 * file under its number. The open functions share one routine that checks number and name before
 * an entry is made. Reads, writes and size queries look the file up, then run under a guard that
 * removes the entry if a failure has left the file closed. Closing takes the entry out first, so
 * the number is free again even when the close fails.
 */
#include "textio/file_table.h"

#include <optional>
#include <utility>

#include "textio/fatal_error.h"
#include "textio/file_errors.h"
#include "textio/text_file.h"

namespace tarvek {
namespace {

constexpr int lowestNumber = 1;
constexpr int highestNumber = 255;

using Files = std::map<int, std::unique_ptr<TextFile>>;

/// Runs `operation` on the open file `number`; when it fails after releasing the file, the
/// number is freed before the failure goes on.
template <typename Operation>
decltype(auto) dropIfReleased(Files& files, int number, Operation operation) {
  try {
    return operation();
  } catch (const FatalError&) {
    // The entry is judged after the failure: a file still open keeps its number, a closed one is
    // destroyed here, which ends the life of the reference the caller took from openFile. The bare
    // throw passes the same exception on.
    const auto it = files.find(number);
    if (it != files.end() && !it->second->isOpen()) files.erase(it);
    throw;
  }
}

}  // namespace

FileTable::FileTable(FileSystem& fileSystem, StringPool& pool, const Interrupts& interrupts)
    : fileSystem_(fileSystem), pool_(pool), interrupts_(interrupts) {}

FileTable::~FileTable() {
  for (auto& [number, file] : files_) {
    // An exception leaving a destructor would end the program, so each close has its own try and a
    // failure does not keep the later files from being closed.
    try {
      file->close();
    } catch (const FatalError&) {
      // Nothing is left to report to at this point.
    }
  }
}

void FileTable::openProbe(int number, const std::string& name) {
  open(number, name, FileKind::probe);
}

void FileTable::openAppend(int number, const std::string& name) {
  open(number, name, FileKind::append);
}

void FileTable::openInput(int number, const std::string& name) {
  open(number, name, FileKind::input);
}

void FileTable::openOutput(int number, const std::string& name) {
  open(number, name, FileKind::output);
}

void FileTable::open(int number, const std::string& name, FileKind kind) {
  interrupts_.check();
  if (number < lowestNumber || number > highestNumber) {
    raiseFatal(failure::badFileNameOrNumber,
               "file number " + std::to_string(number) + " is outside 1 to 255");
  }
  if (name.empty()) {
    raiseFatal(failure::badFileNameOrNumber,
               "an empty file name for file number " + std::to_string(number));
  }
  if (files_.contains(number)) {
    raiseFatal(failure::fileAlreadyOpen,
               name + ": file number " + std::to_string(number) + " is open already");
  }
  // Opening for output or append demands that no open file has this name, whatever its kind; probe
  // and input skip the test. Names are compared byte for byte, so "a.txt" and "./a.txt" count as
  // different.
  if (kind == FileKind::output || kind == FileKind::append) {
    for (const auto& [openNumber, file] : files_) {
      if (file->fileName() == name) {
        raiseFatal(failure::fileAlreadyOpen,
                   name + ": open already as file number " + std::to_string(openNumber));
      }
    }
  }
  // The TextFile is built before the map is touched, so an exception from its constructor leaves
  // the number unused.
  files_.emplace(number, std::make_unique<TextFile>(fileSystem_, pool_, kind, name));
}

TextFile& FileTable::openFile(int number, const char* operation) {
  const auto it = files_.find(number);
  if (it == files_.end()) {
    raiseFatal(failure::badFileNameOrNumber, std::string("cannot ") + operation +
                                                 " file number " + std::to_string(number) +
                                                 ": it is not open");
  }
  return *it->second;
}

std::int32_t FileTable::fileSize(int number) {
  interrupts_.check();
  TextFile& file = openFile(number, "take the size of");
  return dropIfReleased(files_, number, [&] { return file.size(); });
}

void FileTable::readLine(int number, PooledText& line) {
  interrupts_.check();
  TextFile& file = openFile(number, "read a line from");
  dropIfReleased(files_, number, [&] { file.readLine(line); });
}

bool FileTable::atEnd(int number) {
  interrupts_.check();
  TextFile& file = openFile(number, "test the end of");
  return dropIfReleased(files_, number, [&] { return file.atEnd(); });
}

void FileTable::writeLine(int number, std::string_view text) {
  interrupts_.check();
  TextFile& file = openFile(number, "write to");
  // Text and line end form one guarded operation; if the first write raises, the CR LF is not
  // written.
  dropIfReleased(files_, number, [&] {
    file.write(text);
    file.write("\r\n");
  });
}

void FileTable::writeText(int number, std::string_view text) {
  interrupts_.check();
  TextFile& file = openFile(number, "write to");
  dropIfReleased(files_, number, [&] { file.write(text); });
}

void FileTable::closeFile(int number) {
  const auto it = files_.find(number);
  // Closing a number that is not open does nothing, unlike the other operations, which raise
  // through openFile.
  if (it == files_.end()) return;
  const std::unique_ptr<TextFile> file = std::move(it->second);
  files_.erase(it);
  file->close();
}

void FileTable::closeAll() {
  std::optional<FatalError> firstFailure;
  while (!files_.empty()) {
    try {
      // closeFile erases the entry before it closes, so the loop advances even when the close
      // raises. Files go in ascending order of number.
      closeFile(files_.begin()->first);
    } catch (const FatalError& error) {
      // Only the first failure is kept; it is raised again once the map is empty.
      if (!firstFailure) firstFailure = error;
    }
  }
  if (firstFailure) raiseFatal(firstFailure->number(), firstFailure->diagnostic());
}

void FileTable::removeFile(const std::string& name) {
  const int removed = fileSystem_.remove(name);
  if (removed == 0) return;
  // A nonzero result is a negated error number, so -13 is classified and described as 13. A file
  // that is already missing counts as removed.
  const OpenProblem problem = classifyOpenError(-removed, fileSystem_, name);
  if (problem == OpenProblem::missingFile) return;
  raiseFatal(removeFailureNumber(problem), name + ": cannot remove: " + describeError(-removed));
}

}  // namespace tarvek
