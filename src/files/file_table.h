#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure/fatal_error.h"
#include "failure/interrupts.h"
#include "files/file_kind.h"
#include "files/input_line.h"
#include "files/text_file.h"
#include "platform/file_system.h"
#include "text/string_pool.h"

namespace tarvek {

/// The run's open files, by file number 1 to 255. Files are read and written in 512-byte
/// blocks: written data reach the file only when a block is full, at close and before
/// `fileSize`. Every failure ends the run with a numbered `FatalError`; a read, write or close
/// that fails closes its file first and drops the bytes still pending in its buffer. Every
/// operation but the closes makes a break check first.
class FileTable {
 public:
  FileTable(FileSystem& fileSystem, StringPool& pool, const Interrupts& interrupts);
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  /// Closes whatever is still open, ignoring failures.
  ~FileTable();

  /// Opens for reading and writing (falling back to write only, then read only); creates an
  /// empty file when there is none. Used only to learn the size.
  void openProbe(int number, const std::string& name);
  /// Opens for writing at the append position: over the first Ctrl-Z within the last 128
  /// bytes, else at the end. Creates the file when there is none. Nothing is cut.
  void openAppend(int number, const std::string& name);
  /// Opens an existing file for reading; failure 53 when it is missing.
  void openInput(int number, const std::string& name);
  /// Opens for writing; creates the file, or cuts an existing one to length 0 at its first
  /// write-out (so a file closed without writes is left empty).
  void openOutput(int number, const std::string& name);

  /// The file's present size in bytes, pending output written out first.
  std::int32_t fileSize(int number);
  /// The status of the open file `number`.
  FileSystem::Status status(int number);
  /// The status of file `number`; raises failure 75, with the file closed, unless it is a
  /// regular file: a FIFO would wait for a writer, and a device may never end.
  FileSystem::Status requireRegularFile(int number);
  /// Whether the open of file `number` created it, empty.
  bool wasCreated(int number);
  /// Whether the start of the probe or unread input file `number` holds an LF and no CR (see
  /// `TextFile::startsWithLineFeedsOnly`).
  bool startsWithLineFeedsOnly(int number);
  /// The first Ctrl-Z of the probe or unread input file `number` when other bytes follow it
  /// (see `TextFile::findEarlyEndOfText`).
  std::optional<EarlyEndOfText> findEarlyEndOfText(int number);
  /// Reads the next line into `line`, without its line end: CR, CR LF end a line, an LF alone
  /// is an ordinary byte, NUL bytes are dropped, Ctrl-Z ends the text. Failure 62 when no byte
  /// is left, failure 5 for a line over 32,766 bytes, failure 14 when the pool runs out.
  void readLine(int number, PooledText& line);
  /// Reads the next line as the other `readLine` does, charged alike; the line may be a view
  /// into the file's block, valid until the next `readLine` or `atEnd` of that file.
  void readLine(int number, InputLine& line);
  /// True when the input file holds no further byte to read; consumes nothing.
  bool atEnd(int number);
  /// Writes `text`, then CR LF.
  void writeLine(int number, std::string_view text);
  /// Writes `pieces` (string literals or texts) one after the other, then CR LF when
  /// `lineEnd`: as one write of the pieces joined would, without joining them.
  template <typename... Pieces>
  void writePieces(int number, bool lineEnd, const Pieces&... pieces);
  /// Writes out what is pending and closes the file; a number that is not open is ignored.
  void closeFile(int number);
  /// Closes every open file as `closeFile` does. When one close fails, the others are still
  /// closed and then the first failure is raised.
  void closeAll();
  /// Removes the file `name` if it exists (the file must not be open); failure as for an open.
  void removeFile(const std::string& name);

 private:
  static constexpr int lowestNumber = 1;
  static constexpr int highestNumber = 255;
  /// Numbers 1 to 255 index the table directly; slot 0 stays empty.
  using Files = std::array<std::unique_ptr<TextFile>, 256>;

  void open(int number, const std::string& name, FileKind kind);
  /// The slot of the open file `number`; failure 52 when it is not open.
  std::unique_ptr<TextFile>& openFile(int number, const char* operation) {
    if (number >= lowestNumber && number <= highestNumber) [[likely]] {
      std::unique_ptr<TextFile>& slot = files_[static_cast<std::size_t>(number)];
      if (slot) [[likely]]
        return slot;
    }
    raiseNotOpen(number, operation);
  }
  [[noreturn]] static void raiseNotOpen(int number, const char* operation);
  /// Runs `operation` on the open file in `slot`; when it fails after releasing the file, the
  /// number is freed before the failure goes on.
  template <typename Operation>
  static decltype(auto) dropIfReleased(std::unique_ptr<TextFile>& slot, Operation operation) {
    try {
      return operation();
    } catch (const FatalError&) {
      if (slot && !slot->isOpen()) slot.reset();
      throw;
    }
  }

  FileSystem& fileSystem_;
  StringPool& pool_;
  // A copy of the handle: the break check is made before every step, one load less.
  const Interrupts interrupts_;
  // Every line read and written looks its file up here, so the lookup is an index, not a search.
  Files files_;
};

// The operations every line of a dossier goes through (reading a line, testing the end, writing
// a line or a list entry) are inline, down to the copy into the block.

inline void FileTable::readLine(int number, InputLine& line) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "read a line from");
  dropIfReleased(file, [&] { file->readLine(line); });
}

inline bool FileTable::atEnd(int number) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "test the end of");
  return dropIfReleased(file, [&] { return file->atEnd(); });
}

inline void FileTable::writeLine(int number, std::string_view text) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "write to");
  dropIfReleased(file, [&] { file->writeLine(text); });
}

template <typename... Pieces>
void FileTable::writePieces(int number, bool lineEnd, const Pieces&... pieces) {
  interrupts_.checkBreak();
  auto& file = openFile(number, "write to");
  dropIfReleased(file, [&] { file->writePieces(lineEnd, pieces...); });
}

}  // namespace tarvek
