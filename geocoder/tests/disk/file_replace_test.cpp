// Replacing a file: its data reaches the disk before the rename, and the rename after it.
#include "disk/file_replace.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "data_error.h"

namespace pelsund {
namespace {

// Passes every call through, noting it, and fails the one named in `fails`.
class RecordingSeam : public ReplaceSeam {
 public:
  RecordingSeam(std::string directory, std::string fails)
      : directory_(std::move(directory)), fails_(std::move(fails)) {}
  int rename(const char* from, const char* to) override {
    return note("rename") ? ReplaceSeam::rename(from, to) : -1;
  }
  int sync(const char* path) override {
    return note(path == directory_ ? "sync directory" : "sync file") ? ReplaceSeam::sync(path) : -1;
  }
  std::string calls;

 private:
  bool note(const std::string& call) {
    calls += (calls.empty() ? "" : ", ") + call;
    if (call != fails_) return true;
    errno = EIO;
    return false;
  }
  std::string directory_;
  std::string fails_;
};

std::string contents(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(FileReplaceTest, SyncsTheFileRenamesItThenSyncsTheDirectory) {
  const struct {
    const char* fails;
    const char* calls;
    bool replaced;
  } cases[] = {
      {"", "sync file, rename, sync directory", true},
      {"sync file", "sync file", false},
      {"rename", "sync file, rename", false},
      // The file is whole in its place either way.
      {"sync directory", "sync file, rename, sync directory", true},
  };
  for (const auto& c : cases) {
    testing::ScratchDirectory scratch{"replace"};
    const std::string target = (scratch.path() / "index.db").string();
    const std::string temporary = target + ".new";
    std::ofstream(target) << "old";
    std::ofstream(temporary) << "new";
    RecordingSeam seam(scratch.path().string(), c.fails);
    if (c.replaced) {
      EXPECT_NO_THROW(replaceFile(temporary, target, seam)) << c.fails;
    } else {
      EXPECT_THROW(replaceFile(temporary, target, seam), DataError) << c.fails;
    }
    EXPECT_EQ(seam.calls, c.calls) << c.fails;
    EXPECT_EQ(contents(target), c.replaced ? "new" : "old") << c.fails;
  }
}

}  // namespace
}  // namespace pelsund
