#include "files/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "failure/fatal_error.h"
#include "files/file_errors.h"
#include "files/file_opener.h"
#include "files/line_breaker.h"

namespace tarvek {
namespace {

constexpr char nul = '\0';
constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
// Ctrl-Z is looked for only in this tail of a file that is appended to.
constexpr std::int64_t appendScanLength = 128;
// How much is read at a time when a whole file is looked through for a Ctrl-Z.
constexpr std::size_t scanChunkSize = 64 * 1024;

bool writes(FileKind kind) { return kind == FileKind::output || kind == FileKind::append; }

}  // namespace

TextFile::TextFile(FileSystem& fileSystem, StringPool& pool, FileKind kind, std::string name)
    : fileSystem_(fileSystem),
      bufferCharge_(pool, kind == FileKind::probe ? probeBufferSize : blockSize),
      kind_(kind),
      writable_(writes(kind)),
      fileName_(std::move(name)) {
  const OpenedHandle opened = openHandle(fileSystem_, kind_, fileName_);
  handle_ = opened.handle;
  access_ = opened.access;
  created_ = opened.created;
  // An existing file keeps its old bytes until the first `writeOut` cuts them off; a file just
  // created has nothing to cut.
  if (kind_ == FileKind::output) emptyPending_ = !opened.created;
  if (kind_ == FileKind::append) {
    // A constructor that throws gets no destructor call, so the handle is given back here. After a
    // failed transfer it is already -1 and the second release does nothing.
    try {
      moveToAppendPosition(opened.access);
    } catch (...) {
      releaseHandle();
      throw;
    }
  }
}

TextFile::~TextFile() { releaseHandle(); }

void TextFile::releaseHandle() noexcept {
  if (handle_ < 0) return;
  fileSystem_.close(handle_);
  handle_ = -1;
}

void TextFile::moveToAppendPosition(FileSystem::Access access) {
  const std::int64_t size = seek(0, FileSystem::Origin::end, "find the end");
  // A write-only file cannot be searched for its Ctrl-Z; it is appended to at its end.
  if (size == 0 || access == FileSystem::Access::writeOnly) return;
  // With a size of 300 the scan starts at 172; a Ctrl-Z found at index 28 of the buffer then gives
  // position 200. A file of 50 bytes is scanned from 0.
  const std::int64_t start = std::max<std::int64_t>(0, size - appendScanLength);
  seek(start, FileSystem::Origin::start, "find the end");
  std::size_t scanned = 0;
  // One read may bring fewer bytes than asked for, so reading goes on until the tail is complete
  // or the file gives no more.
  while (scanned < static_cast<std::size_t>(size - start)) {
    const std::int64_t got = fileSystem_.read(handle_, buffer_.data() + scanned,
                                              static_cast<std::size_t>(size - start) - scanned);
    if (got < 0) failTransfer("read", static_cast<int>(-got));
    if (got == 0) break;
    scanned += static_cast<std::size_t>(got);
  }
  const char* found = std::find(buffer_.data(), buffer_.data() + scanned, endOfText);
  const std::int64_t position = start + (found - buffer_.data());
  // The position is the Ctrl-Z itself, not the byte behind it: `readLine` stops at a Ctrl-Z and
  // would never reach text placed after one.
  seek(found == buffer_.data() + scanned ? size : position, FileSystem::Origin::start,
       "find the end");
}

std::int64_t TextFile::seek(std::int64_t offset, FileSystem::Origin origin, const char* action) {
  const std::int64_t position = fileSystem_.seek(handle_, offset, origin);
  if (position < 0) failTransfer(action, static_cast<int>(-position));
  return position;
}

// Pending output goes out first so that the end found by seeking includes it. A size of
// 3,000,000,000 comes back as -1,294,967,296.
std::int32_t TextFile::size() {
  if (writes(kind_)) writeOut();
  const std::int64_t position = seek(0, FileSystem::Origin::current, "take the size");
  const std::int64_t end = seek(0, FileSystem::Origin::end, "take the size");
  seek(position, FileSystem::Origin::start, "take the size");
  // Sizes are 32-bit counts: a larger file wraps as it would in one.
  return static_cast<std::int32_t>(end);
}

FileSystem::Status TextFile::status() {
  FileSystem::Status status;
  if (const int error = fileSystem_.status(handle_, status); error < 0) {
    failTransfer("ask about", -error);
  }
  return status;
}

bool TextFile::readableFromStart() const {
  const bool unread = kind_ == FileKind::input && filled_ == 0 && moreData_;
  return unread || (kind_ == FileKind::probe && access_ != FileSystem::Access::writeOnly);
}

bool TextFile::startsWithLineFeedsOnly() {
  if (!readableFromStart()) return false;
  const bool sawLineFeed = lineFeedsOnlyAhead();
  // An input file is read from its start afterwards; a probe is only closed.
  if (kind_ == FileKind::input) seek(0, FileSystem::Origin::start, "read");
  return sawLineFeed;
}

bool TextFile::lineFeedsOnlyAhead() {
  bool sawLineFeed = false;
  for (std::size_t scanned = 0; scanned < lineEndWindow;) {
    // Each read lands at the front of the buffer and leaves `filled_` at 0, so the first
    // `readLine` afterwards still fetches its own block.
    const std::int64_t got = fileSystem_.read(handle_, buffer_.data(),
                                              std::min(buffer_.size(), lineEndWindow - scanned));
    if (got <= 0) break;
    const std::string_view bytes(buffer_.data(), static_cast<std::size_t>(got));
    if (bytes.find(carriageReturn) != std::string_view::npos) return false;
    sawLineFeed = sawLineFeed || bytes.find(lineFeed) != std::string_view::npos;
    scanned += bytes.size();
  }
  return sawLineFeed;
}

std::optional<EarlyEndOfText> TextFile::findEarlyEndOfText() {
  if (!readableFromStart()) return std::nullopt;
  seek(0, FileSystem::Origin::start, "read");
  const std::int64_t offset = earlyEndOfTextAhead();
  std::optional<EarlyEndOfText> found;
  if (offset >= 0) {
    seek(0, FileSystem::Origin::start, "read");
    found = EarlyEndOfText{lineAt(offset), offset};
  }
  if (kind_ == FileKind::input) seek(0, FileSystem::Origin::start, "read");
  return found;
}

std::int64_t TextFile::earlyEndOfTextAhead() {
  // Much larger than a block: the whole file is read once more before the run reads it.
  std::vector<char> chunk(scanChunkSize);
  std::int64_t offset = 0;
  std::int64_t endOfTextAt = -1;
  for (;;) {
    const std::int64_t got = fileSystem_.read(handle_, chunk.data(), chunk.size());
    if (got < 0) failTransfer("read", static_cast<int>(-got));
    if (got == 0) return -1;
    std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
    if (endOfTextAt < 0) {
      const std::size_t at = bytes.find(endOfText);
      if (at != std::string_view::npos) {
        endOfTextAt = offset + static_cast<std::int64_t>(at);
        bytes.remove_prefix(at);
      }
    }
    if (endOfTextAt >= 0 && bytes.find_first_not_of(endOfText) != std::string_view::npos) {
      return endOfTextAt;
    }
    offset += got;
  }
}

std::int64_t TextFile::lineAt(std::int64_t offset) {
  std::int64_t line = 1;
  bool afterLineFeed = false;
  bool afterLineEnd = false;
  std::int64_t position = 0;
  while (position < offset) {
    const std::int64_t got =
        fileSystem_.read(handle_, buffer_.data(),
                         static_cast<std::size_t>(std::min<std::int64_t>(
                             static_cast<std::int64_t>(buffer_.size()), offset - position)));
    if (got < 0) failTransfer("read", static_cast<int>(-got));
    if (got == 0) break;
    for (const char byte : std::string_view(buffer_.data(), static_cast<std::size_t>(got))) {
      // The rules of `readLine`: a CR ends a line, with an LF right behind it; an LF is an
      // ordinary byte, and so is a CR right behind it.
      const bool lineFeedOfLineEnd = afterLineEnd && byte == lineFeed;
      afterLineEnd = false;
      if (lineFeedOfLineEnd) continue;
      if (byte == carriageReturn && !afterLineFeed) {
        ++line;
        afterLineEnd = true;
      }
      afterLineFeed = byte == lineFeed;
    }
    position += got;
  }
  return line;
}

bool TextFile::readNextBlock() {
  const std::int64_t got = fileSystem_.read(handle_, buffer_.data(), blockSize);
  if (got < 0) failTransfer("read", static_cast<int>(-got));
  filled_ = static_cast<std::size_t>(got);
  // The terminator is renewed for each block, because a short block would otherwise be followed by
  // bytes of an earlier one.
  buffer_[filled_] = nul;
  nextByte_ = 0;
  // A short block is no sign of the end; only a read of no bytes is. Clearing `moreData_` keeps
  // `hasNextByte` from reading again.
  if (filled_ == 0) {
    moreData_ = false;
    return false;
  }
  return buffer_[nextByte_] != endOfText || endText();
}

bool TextFile::endText() {
  moreData_ = false;
  return false;
}

void TextFile::appendRun(PooledText& line, std::size_t from, std::size_t to) const {
  if (from == to) return;
  // The test comes before the copy, so the line never exceeds the limit: 32,700 bytes held accept
  // a run of 66 but not one of 67.
  if (line.size() + (to - from) > maxLineLength) {
    raiseFatal(failure::illegalFunctionCall,
               fileName_ + ": a line longer than " + std::to_string(maxLineLength) + " bytes");
  }
  line.append(std::string_view(buffer_.data() + from, to - from));
}

// Gathers the line run by run, copying each run before the next block can overwrite it. NUL bytes
// of the file are dropped: "ab", NUL, "c", CR, LF gives "abc".
void TextFile::readLine(PooledText& line) {
  if (kind_ != FileKind::input) {
    failMisuse(writes(kind_) ? failure::inputPastEnd : failure::badFileMode, "read a line from");
  }
  line.clear();
  if (!hasNextByte()) {
    raiseFatal(failure::inputPastEnd, fileName_ + ": input past the end of the file");
  }
  // An LF is an ordinary byte, and so is a CR right behind it; that pairing may straddle two
  // blocks.
  bool afterLineFeed = false;
  while (hasNextByte()) {
    const std::size_t runStart = nextByte_;
    std::size_t i = runStart;
    if (afterLineFeed && buffer_[i] == carriageReturn) ++i;
    afterLineFeed = false;
    for (;;) {
      // The NUL behind the block stops the search at its end.
      i = nextLineBreaker(buffer_.data(), i);
      // The end of the block is tested first, since the terminator there looks just like a NUL
      // from the file.
      if (i == filled_ || buffer_[i] != lineFeed) break;
      ++i;
      if (i == filled_) {
        afterLineFeed = true;
        break;
      }
      if (buffer_[i] == carriageReturn) ++i;
    }
    appendRun(line, runStart, i);
    nextByte_ = i;
    if (i == filled_) continue;
    const char special = buffer_[i];
    if (special == nul) {
      ++nextByte_;
      continue;
    }
    if (special == endOfText) {
      moreData_ = false;
      return;
    }
    ++nextByte_;  // the CR that ends the line; an LF right behind it goes with it
    // This test may load the next block, which does no harm because the line has already been
    // copied out.
    if (hasNextByte() && buffer_[nextByte_] == lineFeed) ++nextByte_;
    return;
  }
}

// With "ab", CR, LF, "cd" in the block, the CR is at 2 and `next` becomes 4, below the 6 bytes
// filled: the length is 2 and reading goes on at "cd". Without "cd", `next` equals `filled_` and
// the line is declined.
std::size_t TextFile::takeLineInBlock() {
  std::size_t i = nextByte_;
  for (;;) {
    // The NUL behind the block stops the search at its end.
    i = nextLineBreaker(buffer_.data(), i);
    if (buffer_[i] != lineFeed) break;
    ++i;
    if (buffer_[i] == carriageReturn) ++i;
  }
  // A NUL (the block's end among them) or a Ctrl-Z is left to the general path.
  if (buffer_[i] != carriageReturn) return std::string_view::npos;
  std::size_t next = i + 1;
  if (buffer_[next] == lineFeed) ++next;
  // The LF, or the test for the end, might need the next block, which would overwrite the line.
  if (next >= filled_) return std::string_view::npos;
  const std::size_t length = i - nextByte_;
  nextByte_ = next;
  return length;
}

void TextFile::readLine(InputLine& line) {
  // The first byte is not tested for a Ctrl-Z: the search stops at one there and bails out.
  if (kind_ == FileKind::input && moreData_ && nextByte_ < filled_) [[likely]] {
    const std::size_t start = nextByte_;
    const std::size_t length = takeLineInBlock();
    if (length != std::string_view::npos) [[likely]] {
      // The view points into `buffer_`, so it holds only until another block is read over it.
      line.refer(std::string_view(buffer_.data() + start, length));
      return;
    }
  }
  // A declined line has consumed nothing, so the general path starts at the same byte.
  readLine(line.beginCopy());
  line.holdCopy();
}

void TextFile::writeAcrossBlocks(std::string_view bytes) {
  if (!writable_) failMisuse(failure::badFileMode, "write to");
  while (!bytes.empty()) {
    // A full block waits until another byte arrives, the same rule by which `settlePlaced` writes
    // only above `blockSize`.
    if (pendingBytes_ == blockSize) writeOut();
    const std::size_t count = std::min(blockSize - pendingBytes_, bytes.size());
    std::memcpy(buffer_.data() + pendingBytes_, bytes.data(), count);
    pendingBytes_ += count;
    bytes.remove_prefix(count);
  }
}

// With 500 bytes pending and 100 more placed, 512 are written and the remaining 88 move to the
// front. `pendingBytes_` is set to one block for the write, as `writeOut` sends that many and
// resets it to 0.
void TextFile::writeOutFullBlock() {
  const std::size_t behind = pendingBytes_ - blockSize;
  pendingBytes_ = blockSize;
  writeOut();
  std::memmove(buffer_.data(), buffer_.data() + blockSize, behind);
  pendingBytes_ = behind;
}

void TextFile::writeOut() {
  // The cut stands before the test for pending bytes, so an existing file closed without any
  // output still ends up empty.
  if (emptyPending_) {
    const int cut = fileSystem_.truncate(handle_, 0);
    if (cut < 0) failTransfer("empty", -cut);
    emptyPending_ = false;
  }
  if (pendingBytes_ == 0) return;
  const std::int64_t written = fileSystem_.write(handle_, buffer_.data(), pendingBytes_);
  if (written < 0) failTransfer("write", static_cast<int>(-written));
  // A write that takes only part of the bytes reports no error of its own, so it is raised as a
  // full disk.
  if (static_cast<std::size_t>(written) < pendingBytes_) failTransfer("write", ENOSPC);
  pendingBytes_ = 0;
}

void TextFile::close() {
  if (writes(kind_)) writeOut();
  // The handle is forgotten before the result is looked at; otherwise `failTransfer` would close
  // the same handle a second time.
  const int handle = std::exchange(handle_, -1);
  const int closed = fileSystem_.close(handle);
  if (closed < 0) failTransfer("close", -closed);
}

void TextFile::failTransfer(const char* action, int error) {
  releaseHandle();
  pendingBytes_ = 0;
  raiseFatal(transferFailureNumber(error),
             fileName_ + ": cannot " + action + ": " + describeError(error));
}

void TextFile::failMisuse(int number, const char* what) const {
  const char* opened = kind_ == FileKind::input   ? "reading"
                       : kind_ == FileKind::probe ? "taking its size"
                                                  : "writing";
  raiseFatal(number, fileName_ + ": cannot " + what + " a file opened for " + opened);
}

}  // namespace tarvek
