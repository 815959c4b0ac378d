#include "sqlite/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How many of the pages of the file at `path` are in the page cache.
std::size_t residentPages(const fs::path& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const std::size_t size = fs::file_size(path);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
  const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + pageSize - 1) / pageSize);
  ::mincore(mapped, size, resident.data());
  ::munmap(mapped, size);
  ::close(file);
  std::size_t count = 0;
  for (const unsigned char page : resident) count += page & 1;
  return count;
}

TEST(ReadAhead, BringsAFileIntoThePageCache) {
  testing::ScratchDirectory scratch("ahead");
  const fs::path path = scratch.path() / "index.db";
  std::ofstream(path) << std::string(4 << 20, 'x');
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ::fdatasync(file);  // only pages written back to the disk can be dropped
  ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
  ::close(file);
  readAhead(path.string());
  const std::size_t pages = (4u << 20) / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (int i = 0; i < 500 && residentPages(path) < pages; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(residentPages(path), pages);
}

TEST(ReadAhead, LeavesAloneWhatIsNoRegularFile) {
  testing::ScratchDirectory scratch("ahead");
  // A FIFO where the index was: opening it to read must not wait for a writer.
  const fs::path fifo = scratch.path() / "index.db";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto done = std::async(std::launch::async, [&] { readAhead(fifo.string()); });
  const bool returned = done.wait_for(5s) == std::future_status::ready;
  if (!returned) ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_TRUE(returned);
  readAhead(scratch.path().string());
  readAhead((scratch.path() / "missing.db").string());
}

}  // namespace
}  // namespace pelsund
