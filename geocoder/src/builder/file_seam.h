#pragma once

#include <cstddef>

#include "disk/file_replace.h"

namespace pelsund {

/// The file operations of an index build, behind one seam so that tests can make them fail.
/// The default passes everything through to the system.
class FileSeam : public ReplaceSeam {
 public:
  /// Asked before each write of `size` bytes to an index file; false fails the write as a
  /// full disk does.
  virtual bool mayWrite(std::size_t size);
  /// Asked before each read of `size` bytes from an index file; false fails it as an I/O
  /// error does.
  virtual bool mayRead(std::size_t size);
};

/// The name of an SQLite VFS that reads and writes index files through `seam` (the system's
/// own VFS beneath). It serves one seam at a time: the last one passed.
const char* seamVfsName(FileSeam& seam);

}  // namespace pelsund
