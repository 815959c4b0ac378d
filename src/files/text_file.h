#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "failure/fatal_error.h"
#include "files/file_kind.h"
#include "files/input_line.h"
#include "files/line_breaker.h"
#include "platform/file_system.h"
#include "text/string_pool.h"
#include "text/text.h"

namespace tarvek {

/// How much of a file's start is looked at for its line ends: enough lines of any dossier to
/// tell an editor's LF file from one that holds CR LF line ends.
inline constexpr std::size_t lineEndWindow = 32 * 1024;

/// A Ctrl-Z that ends a file's text while other bytes follow it.
struct EarlyEndOfText {
  /// The line that holds it, counted from 1 as `TextFile::readLine` reads lines.
  std::int64_t line = 0;
  /// Its distance in bytes from the file's start.
  std::int64_t offset = 0;
};

/// One open file of the file table: its handle and its block buffer.
///
/// String space: the buffer is charged to the pool for as long as the file is open as the one
/// block it holds for the file (512 bytes, 128 for a probe, whose buffer holds no text: only
/// the look at its line ends reads through it); the room it has beyond that only serves the
/// search, that look and the writes below. A line being read
/// is charged as it grows, one buffer run at a time, so the pool always holds the line's
/// present length and a line too long for the space left ends the run with failure 14 before
/// it is complete.
///
/// A read, write or close that fails releases the handle and drops the pending bytes before the
/// failure is raised; `isOpen` is false from then on.
class TextFile {
 public:
  static constexpr std::size_t blockSize = 512;
  static constexpr std::size_t probeBufferSize = 128;
  /// The longest line `readLine` gives: one less than the longest text.
  static constexpr std::size_t maxLineLength = 32766;
  /// Ctrl-Z: the end of a file's text, wherever it stands.
  static constexpr char endOfText = '\x1A';

  /// Opens `name` as `kind` (see `openHandle`), charges the buffer to `pool` first, and for
  /// append finds the append position. Raises the mapped failure; nothing stays open then.
  TextFile(FileSystem& fileSystem, StringPool& pool, FileKind kind, std::string name);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  /// Releases a handle still held, without writing out pending bytes.
  ~TextFile();

  FileKind kind() const noexcept { return kind_; }
  const std::string& fileName() const noexcept { return fileName_; }
  bool isOpen() const noexcept { return handle_ >= 0; }
  /// Whether the open created the file, empty.
  bool created() const noexcept { return created_; }

  /// The file's size, pending output written out first; the position is kept.
  std::int32_t size();
  /// The open file's status from the system (a failure as a read's).
  FileSystem::Status status();
  /// The next line, without its line end (input only: 62 for output and append, 54 otherwise).
  void readLine(PooledText& line);
  /// The next line as `readLine` gives it, held as a view into the block when it lies there
  /// whole and its line end leaves a byte of the block to read, so no read is needed to end it
  /// or to test for the end after it.
  void readLine(InputLine& line);
  /// Whether no byte is left to read; consumes nothing (input only, else 54). Inline: it is
  /// asked after every line read.
  bool atEnd() {
    if (kind_ != FileKind::input) [[unlikely]] {
      failMisuse(failure::badFileMode, "test the end of");
    }
    return !hasNextByte();
  }
  /// Places `bytes` into the buffer, writing a block out whenever a byte meets it full (output
  /// and append only, else 54). Up to a block of bytes takes the inline path: a copy, no call.
  void write(std::string_view bytes) {
    if (writable_ && bytes.size() <= blockSize) [[likely]] {
      std::memcpy(buffer_.data() + pendingBytes_, bytes.data(), bytes.size());
      settlePlaced(bytes.size());
      return;
    }
    writeAcrossBlocks(bytes);
  }
  /// Writes `text`, then CR LF, as two `write`s would.
  void writeLine(std::string_view text) {
    if (writable_ && text.size() + 2 <= blockSize) [[likely]] {
      char* at = buffer_.data() + pendingBytes_;
      std::memcpy(at, text.data(), text.size());
      at[text.size()] = '\r';
      at[text.size() + 1] = '\n';
      settlePlaced(text.size() + 2);
      return;
    }
    write(text);
    write("\r\n");
  }
  /// Writes `pieces` (string literals or texts) one after the other, then CR LF when `lineEnd`,
  /// as `write`s of each would. Up to a block of them takes the inline path: copies, no call,
  /// and a fixed size for each literal.
  template <typename... Pieces>
  void writePieces(bool lineEnd, const Pieces&... pieces) {
    const std::size_t length = (lineEnd ? 2 : 0) + joinedLength(pieces...);
    if (writable_ && length <= blockSize) [[likely]] {
      char* at = buffer_.data() + pendingBytes_;
      ((at = placePiece(at, pieces)), ...);
      if (lineEnd) std::memcpy(at, "\r\n", 2);
      settlePlaced(length);
      return;
    }
    (write(std::string_view(pieces)), ...);
    if (lineEnd) write("\r\n");
  }
  /// Writes out what is pending (cutting first while `emptyPending`) and closes the handle.
  void close();
  /// Whether the first `lineEndWindow` bytes of a probe or of an input file not read from yet
  /// (the whole file when it is shorter) hold an LF and no CR: a file that would be read as one
  /// line. The input file is read from its start afterwards. A probe that may not be read, or a
  /// read that fails, gives false: the reads that follow meet the failure where they always did.
  bool startsWithLineFeedsOnly();
  /// The first Ctrl-Z of a probe or of an input file not read from yet, when a byte other than
  /// Ctrl-Z follows it: what follows would be read as no text at all. Nothing when the file
  /// holds no Ctrl-Z, or only Ctrl-Z bytes from its first one on, as DOS editors end a file.
  /// Reads the whole file, and the input file from its start afterwards; a probe that may not
  /// be read gives nothing. A read that fails raises its failure, as `readLine`'s would: text
  /// behind a Ctrl-Z must not go unseen for a moment's fault.
  std::optional<EarlyEndOfText> findEarlyEndOfText();

 private:
  /// Copies `piece` to `at`; the place behind it.
  template <std::size_t size>
  static char* placePiece(char* at, const char (&piece)[size]) {
    std::memcpy(at, piece, size - 1);
    return at + size - 1;
  }
  static char* placePiece(char* at, std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
  }
  void moveToAppendPosition(FileSystem::Access access);
  /// Whether the file may be looked at from its start: a probe that may be read, or an input
  /// file not read from yet.
  bool readableFromStart() const;
  /// Reads on up to `lineEndWindow` bytes: whether they hold an LF and no CR.
  bool lineFeedsOnlyAhead();
  /// Reads on to the end: the offset of the first Ctrl-Z when a byte other than Ctrl-Z
  /// follows it; -1 otherwise.
  std::int64_t earlyEndOfTextAhead();
  /// The number of the line, as `readLine` counts them, that holds the byte at `offset`.
  std::int64_t lineAt(std::int64_t offset);
  /// True when there is a next byte at `nextByte_`; reads the next block when the buffer is
  /// used up. Ends the data for good at the file's end or a Ctrl-Z.
  bool hasNextByte() {
    if (!moreData_) return false;
    if (nextByte_ == filled_) return readNextBlock();
    return buffer_[nextByte_] != endOfText || endText();
  }
  /// Reads the next block into the empty buffer; false, and the data ended, at the file's end.
  bool readNextBlock();
  /// Ends the data at the Ctrl-Z at `nextByte_`; always false.
  bool endText();
  /// Counts `length` bytes just placed behind the pending ones. When they run past the block,
  /// the full block is written out and what lies behind it moves to the front: the bytes reach
  /// the file exactly as if they had been placed one block at a time.
  void settlePlaced(std::size_t length) {
    pendingBytes_ += length;
    if (pendingBytes_ > blockSize) [[unlikely]]
      writeOutFullBlock();
  }
  void writeOutFullBlock();
  void writeAcrossBlocks(std::string_view bytes);
  /// The length of the line at `nextByte_` when `readLine(InputLine&)` can hold it as a view,
  /// consuming it and its line end; else npos, and nothing is consumed.
  std::size_t takeLineInBlock();
  void appendRun(PooledText& line, std::size_t from, std::size_t to) const;
  void writeOut();
  std::int64_t seek(std::int64_t offset, FileSystem::Origin origin, const char* action);
  [[noreturn]] void failTransfer(const char* action, int error);
  [[noreturn]] void failMisuse(int number, const char* what) const;
  void releaseHandle() noexcept;

  FileSystem& fileSystem_;
  PoolCharge bufferCharge_;
  FileKind kind_;
  bool writable_;
  std::string fileName_;
  int handle_ = -1;
  FileSystem::Access access_ = FileSystem::Access::readOnly;
  bool created_ = false;
  // A read block is followed by a NUL that ends the search for a line's end, and the search
  // may read past it: hence the room behind the block. Writes place up to a block of bytes
  // behind the pending ones before the full block goes out: hence the second block.
  alignas(64) std::array<char, 2 * blockSize + 1 + lineBreakerOverread> buffer_{};
  std::size_t filled_ = 0;
  std::size_t nextByte_ = 0;
  bool moreData_ = true;
  std::size_t pendingBytes_ = 0;
  bool emptyPending_ = false;
};

}  // namespace tarvek
