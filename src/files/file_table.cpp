#include "files/file_table.h"

#include <optional>
#include <utility>

#include "failure/fatal_error.h"
#include "files/file_errors.h"
#include "files/text_file.h"

namespace tarvek {
void FileTable::raiseNotOpen(int number, const char* operation) {
  raiseFatal(failure::badFileNameOrNumber, std::string("cannot ") + operation + " file number " +
                                               std::to_string(number) + ": it is not open");
}

FileTable::FileTable(FileSystem& fileSystem, StringPool& pool, const Interrupts& interrupts)
    : fileSystem_(fileSystem), pool_(pool), interrupts_(interrupts) {}

FileTable::~FileTable() {
  for (auto& file : files_) {
    if (!file) continue;
    // An exception leaving a destructor would end the process, and catching inside the loop lets
    // the remaining files still be closed.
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
  interrupts_.checkBreak();
  // The range must be checked before the lookup below, since the number indexes the 256 slots
  // directly: 256 or -1 would reach outside the array.
  if (number < lowestNumber || number > highestNumber) {
    raiseFatal(failure::badFileNameOrNumber,
               "file number " + std::to_string(number) + " is outside 1 to 255");
  }
  if (name.empty()) {
    raiseFatal(failure::badFileNameOrNumber,
               "an empty file name for file number " + std::to_string(number));
  }
  if (files_[static_cast<std::size_t>(number)]) {
    raiseFatal(failure::fileAlreadyOpen,
               name + ": file number " + std::to_string(number) + " is open already");
  }
  // Only opens that write at once are checked against the other slots, with names compared as
  // spelled: an output to a name already open as number 3 raises 55.
  if (kind == FileKind::output || kind == FileKind::append) {
    for (std::size_t openNumber = lowestNumber; openNumber < files_.size(); ++openNumber) {
      const auto& file = files_[openNumber];
      if (file && file->fileName() == name) {
        raiseFatal(failure::fileAlreadyOpen,
                   name + ": open already as file number " + std::to_string(openNumber));
      }
    }
  }
  // The slot is filled only after the `TextFile` is fully built; if its constructor throws, the
  // number stays free.
  files_[static_cast<std::size_t>(number)] =
      std::make_unique<TextFile>(fileSystem_, pool_, kind, name);
}

std::int32_t FileTable::fileSize(int number) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "take the size of");
  // Taking the size writes out pending output first, which can fail and release the file;
  // `dropIfReleased` then frees the number before the failure goes on.
  return dropIfReleased(file, [&] { return file->size(); });
}

FileSystem::Status FileTable::status(int number) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "ask about");
  return dropIfReleased(file, [&] { return file->status(); });
}

FileSystem::Status FileTable::requireRegularFile(int number) {
  // `status` also makes the break check and raises 52 for a number that is not open.
  const FileSystem::Status found = status(number);
  const FileSystem::Type type = found.type;
  if (type == FileSystem::Type::regular) return found;
  // The name is copied because `closeFile` destroys the `TextFile` that holds it, and the
  // diagnostic needs it afterwards.
  const std::string name = openFile(number, "ask about")->fileName();
  closeFile(number);
  raiseFatal(failure::pathFileAccessError,
             name + ": not a regular file but " + describeFileType(type) + ": nothing to read");
}

bool FileTable::wasCreated(int number) { return openFile(number, "ask about")->created(); }

bool FileTable::startsWithLineFeedsOnly(int number) {
  interrupts_.checkBreak();
  return openFile(number, "read the start of")->startsWithLineFeedsOnly();
}

std::optional<EarlyEndOfText> FileTable::findEarlyEndOfText(int number) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "read");
  return dropIfReleased(file, [&] { return file->findEarlyEndOfText(); });
}

void FileTable::readLine(int number, PooledText& line) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "read a line from");
  dropIfReleased(file, [&] { file->readLine(line); });
}

void FileTable::closeFile(int number) {
  // Numbers outside the table are ignored like unused ones, where `openFile` would raise 52.
  if (number < lowestNumber || number > highestNumber) return;
  // Moving the file out empties the slot before `close` runs, so the number is free even when the
  // close throws; the local owner then destroys the file.
  const std::unique_ptr<TextFile> file = std::move(files_[static_cast<std::size_t>(number)]);
  if (file) file->close();
}

void FileTable::closeAll() {
  std::optional<FatalError> firstFailure;
  for (std::size_t number = lowestNumber; number < files_.size(); ++number) {
    try {
      closeFile(static_cast<int>(number));
    } catch (const FatalError& error) {
      // Later failures are dropped: if files 2 and 5 both fail to close, the one of file 2 is
      // raised once all slots have been visited.
      if (!firstFailure) firstFailure = error;
    }
  }
  if (firstFailure) raiseFatal(firstFailure->number(), firstFailure->diagnostic());
}

void FileTable::removeFile(const std::string& name) {
  const int removed = fileSystem_.remove(name);
  if (removed == 0) return;
  const OpenProblem problem = classifyOpenError(-removed, fileSystem_, name);
  // A file that is already gone counts as removed, but a missing directory goes on and raises 76.
  if (problem == OpenProblem::missingFile) return;
  raiseFatal(removeFailureNumber(problem), name + ": cannot remove: " + describeError(-removed));
}

}  // namespace tarvek
