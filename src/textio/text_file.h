#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/file_system.h"
#include "textio/file_table.h"
#include "textio/string_pool.h"

namespace tarvek {

/// One open file of the file table: its handle and its block buffer.
///
/// String space: the buffer is charged to the pool for as long as the file is open (512 bytes,
/// 128 for a probe, whose buffer no operation uses). A line being read is charged as it grows,
/// one buffer run at a time, so the pool always holds the line's present length and a line too
/// long for the space left ends the run with failure 14 before it is complete.
///
/// A read, write or close that fails releases the handle and drops the pending bytes before the
/// failure is raised; `isOpen` is false from then on.
class TextFile {
 public:
  static constexpr std::size_t blockSize = 512;
  static constexpr std::size_t probeBufferSize = 128;
  /// The longest line `readLine` gives: one less than the longest text.
  static constexpr std::size_t maxLineLength = 32766;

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

  /// The file's size, pending output written out first; the position is kept.
  std::int32_t size();
  /// The next line, without its line end (input only: 62 for output and append, 54 otherwise).
  void readLine(PooledText& line);
  /// Whether no byte is left to read; consumes nothing (input only, else 54).
  bool atEnd();
  /// Places `bytes` into the buffer, writing it out whenever a byte meets it full (output and
  /// append only, else 54).
  void write(std::string_view bytes);
  /// Writes out what is pending (cutting first while `emptyPending`) and closes the handle.
  void close();

 private:
  void moveToAppendPosition(FileSystem::Access access);
  /// True when there is a next byte at `nextByte_`; reads the next block when the buffer is
  /// used up. Ends the data for good at the file's end or a Ctrl-Z.
  bool hasNextByte();
  void appendRun(PooledText& line, std::size_t from, std::size_t to) const;
  void writeOut();
  std::int64_t seek(std::int64_t offset, FileSystem::Origin origin, const char* action);
  [[noreturn]] void failTransfer(const char* action, int error);
  [[noreturn]] void failMisuse(int number, const char* what) const;
  void releaseHandle() noexcept;

  FileSystem& fileSystem_;
  PoolCharge bufferCharge_;
  FileKind kind_;
  std::string fileName_;
  int handle_ = -1;
  std::array<char, blockSize> buffer_;
  std::size_t filled_ = 0;
  std::size_t nextByte_ = 0;
  bool moreData_ = true;
  std::size_t pendingBytes_ = 0;
  bool emptyPending_ = false;
};

}  // namespace tarvek
