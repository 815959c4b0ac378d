// The I/O floor of a run: exactly the system calls that Tarvek's formats demand and nothing
// else. It reads the dossier in 512-byte blocks, writes as many bytes as a run wrote into each
// output file in 512-byte blocks, and writes one byte to standard output per progress mark.
//
//   io_floor DOSSIER MARKS OUT_BYTES BL_BYTES POI_BYTES NON_BYTES
// The output files are floor.out, floor.bl, floor.poi and floor.non in the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long blockSize = 512;

bool readInBlocks(const char* name) {
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  char block[blockSize];
  ssize_t got;
  while ((got = read(fd, block, blockSize)) > 0) {
  }
  return close(fd) == 0 && got == 0;
}

bool writeInBlocks(const char* name, long bytes) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  char block[blockSize] = {};
  for (long left = bytes; left > 0; left -= blockSize) {
    const long count = left < blockSize ? left : blockSize;
    if (write(fd, block, static_cast<size_t>(count)) != count) return false;
  }
  return close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: io_floor DOSSIER MARKS OUT_BYTES BL_BYTES POI_BYTES NON_BYTES\n");
    return 2;
  }
  if (!readInBlocks(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  const char* outputs[] = {"floor.out", "floor.bl", "floor.poi", "floor.non"};
  for (int i = 0; i < 4; ++i) {
    if (!writeInBlocks(outputs[i], std::strtol(argv[3 + i], nullptr, 10))) {
      std::perror(outputs[i]);
      return 1;
    }
  }
  const long marks = std::strtol(argv[2], nullptr, 10);
  for (long i = 0; i < marks; ++i) {
    if (write(STDOUT_FILENO, "o", 1) != 1) return 1;
  }
  return 0;
}
