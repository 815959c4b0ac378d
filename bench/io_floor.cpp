// The I/O floor of a run: exactly the system calls that Tarvek's formats demand and nothing
// else. It reads the dossier in 512-byte blocks, writes as many bytes as a run wrote into each
// output file in 512-byte blocks, and writes one byte to standard output per progress mark.
// A run makes these calls interleaved, a record at a time, so the floor spreads them evenly
// over the marks in the same way: by each mark, the same share of every file is done.
//
//   io_floor DOSSIER MARKS OUT_BYTES BL_BYTES POI_BYTES NON_BYTES
// The output files are floor.out, floor.bl, floor.poi and floor.non in the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long blockSize = 512;

/// One file and the blocks still to read or write in it.
struct BlockFile {
  int fd = -1;
  long bytes = 0;  // in all
  long done = 0;   // moved so far
  bool reading = false;

  /// Moves blocks until `share` of the file (in parts of `whole`) is done; false on a failure.
  bool advanceTo(long share, long whole) {
    const long blocks = (bytes + blockSize - 1) / blockSize;
    const long target = whole == 0 ? blocks : blocks * share / whole;
    static char block[blockSize];
    for (long b = done / blockSize; b < target; ++b) {
      const long count = bytes - done < blockSize ? bytes - done : blockSize;
      const ssize_t moved = reading ? read(fd, block, blockSize) : write(fd, block, count);
      if (moved != count) return false;
      done += count;
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: io_floor DOSSIER MARKS OUT_BYTES BL_BYTES POI_BYTES NON_BYTES\n");
    return 2;
  }
  BlockFile files[5];
  files[0].fd = open(argv[1], O_RDONLY);
  struct stat status {};
  if (files[0].fd < 0 || fstat(files[0].fd, &status) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  files[0].bytes = status.st_size;
  files[0].reading = true;
  const char* outputs[] = {"floor.out", "floor.bl", "floor.poi", "floor.non"};
  for (int i = 0; i < 4; ++i) {
    files[i + 1].fd = open(outputs[i], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    files[i + 1].bytes = std::strtol(argv[3 + i], nullptr, 10);
    if (files[i + 1].fd < 0) {
      std::perror(outputs[i]);
      return 1;
    }
  }
  const long marks = std::strtol(argv[2], nullptr, 10);
  for (long mark = 1; mark <= marks; ++mark) {
    for (BlockFile& file : files) {
      if (!file.advanceTo(mark, marks)) return 1;
    }
    if (write(STDOUT_FILENO, "o", 1) != 1) return 1;
  }
  for (BlockFile& file : files) {
    if (!file.advanceTo(1, 0)) return 1;
  }
  // A run reads on until a read finds the end of the dossier.
  char block[blockSize];
  if (read(files[0].fd, block, blockSize) != 0) return 1;
  for (BlockFile& file : files) {
    if (close(file.fd) != 0) return 1;
  }
  return 0;
}
