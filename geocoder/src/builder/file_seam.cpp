#include "builder/file_seam.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelsund {
namespace {

constexpr const char* vfsName = "pelsund-seam";

// An open file of the seam's VFS: our methods first, the system VFS's file right behind.
struct SeamFile {
  sqlite3_file base;
  FileSeam* seam;
  sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

SeamFile& seamFile(sqlite3_file* file) { return *reinterpret_cast<SeamFile*>(file); }
const sqlite3_io_methods& innerMethods(sqlite3_file* file) {
  return *seamFile(file).inner()->pMethods;
}

int seamClose(sqlite3_file* f) { return innerMethods(f).xClose(seamFile(f).inner()); }
int seamRead(sqlite3_file* f, void* buffer, int size, sqlite3_int64 offset) {
  if (!seamFile(f).seam->mayRead(static_cast<std::size_t>(size))) return SQLITE_IOERR_READ;
  return innerMethods(f).xRead(seamFile(f).inner(), buffer, size, offset);
}
int seamWrite(sqlite3_file* f, const void* buffer, int size, sqlite3_int64 offset) {
  if (!seamFile(f).seam->mayWrite(static_cast<std::size_t>(size))) return SQLITE_FULL;
  return innerMethods(f).xWrite(seamFile(f).inner(), buffer, size, offset);
}
int seamTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return innerMethods(f).xTruncate(seamFile(f).inner(), size);
}
int seamSync(sqlite3_file* f, int flags) {
  return innerMethods(f).xSync(seamFile(f).inner(), flags);
}
int seamFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return innerMethods(f).xFileSize(seamFile(f).inner(), size);
}
int seamLock(sqlite3_file* f, int level) {
  return innerMethods(f).xLock(seamFile(f).inner(), level);
}
int seamUnlock(sqlite3_file* f, int level) {
  return innerMethods(f).xUnlock(seamFile(f).inner(), level);
}
int seamCheckReservedLock(sqlite3_file* f, int* out) {
  return innerMethods(f).xCheckReservedLock(seamFile(f).inner(), out);
}
int seamFileControl(sqlite3_file* f, int op, void* arg) {
  return innerMethods(f).xFileControl(seamFile(f).inner(), op, arg);
}
int seamSectorSize(sqlite3_file* f) { return innerMethods(f).xSectorSize(seamFile(f).inner()); }
int seamDeviceCharacteristics(sqlite3_file* f) {
  return innerMethods(f).xDeviceCharacteristics(seamFile(f).inner());
}

// Version 1 methods only: without shared memory or memory mapping every byte passes through
// xRead and xWrite.
const sqlite3_io_methods seamMethods = {1,
                                        seamClose,
                                        seamRead,
                                        seamWrite,
                                        seamTruncate,
                                        seamSync,
                                        seamFileSize,
                                        seamLock,
                                        seamUnlock,
                                        seamCheckReservedLock,
                                        seamFileControl,
                                        seamSectorSize,
                                        seamDeviceCharacteristics,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

sqlite3_vfs seamVfs;
FileSeam* currentSeam = nullptr;

sqlite3_vfs& systemVfs() { return *static_cast<sqlite3_vfs*>(seamVfs.pAppData); }

int seamOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  SeamFile& wrapper = seamFile(file);
  wrapper.base.pMethods = nullptr;
  wrapper.seam = currentSeam;
  const int code = systemVfs().xOpen(&systemVfs(), name, wrapper.inner(), flags, outFlags);
  if (code == SQLITE_OK && wrapper.inner()->pMethods != nullptr)
    wrapper.base.pMethods = &seamMethods;
  return code;
}
int seamDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return systemVfs().xDelete(&systemVfs(), name, syncDir);
}
int seamAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return systemVfs().xAccess(&systemVfs(), name, flags, out);
}
int seamFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return systemVfs().xFullPathname(&systemVfs(), name, size, out);
}
int seamRandomness(sqlite3_vfs*, int size, char* out) {
  return systemVfs().xRandomness(&systemVfs(), size, out);
}
int seamSleep(sqlite3_vfs*, int microseconds) {
  return systemVfs().xSleep(&systemVfs(), microseconds);
}
int seamCurrentTime(sqlite3_vfs*, double* out) {
  return systemVfs().xCurrentTime(&systemVfs(), out);
}
int seamGetLastError(sqlite3_vfs*, int size, char* out) {
  return systemVfs().xGetLastError(&systemVfs(), size, out);
}

}  // namespace

bool FileSeam::mayWrite(std::size_t) { return true; }
bool FileSeam::mayRead(std::size_t) { return true; }

const char* seamVfsName(FileSeam& seam) {
  currentSeam = &seam;
  if (seamVfs.zName == nullptr) {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    seamVfs.iVersion = 1;
    seamVfs.szOsFile = static_cast<int>(sizeof(SeamFile)) + system->szOsFile;
    seamVfs.mxPathname = system->mxPathname;
    seamVfs.zName = vfsName;
    seamVfs.pAppData = system;
    seamVfs.xOpen = seamOpen;
    seamVfs.xDelete = seamDelete;
    seamVfs.xAccess = seamAccess;
    seamVfs.xFullPathname = seamFullPathname;
    seamVfs.xDlOpen = nullptr;
    seamVfs.xRandomness = seamRandomness;
    seamVfs.xSleep = seamSleep;
    seamVfs.xCurrentTime = seamCurrentTime;
    seamVfs.xGetLastError = seamGetLastError;
    sqlite3_vfs_register(&seamVfs, 0);
  }
  return vfsName;
}

}  // namespace pelsund
