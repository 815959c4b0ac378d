#include "support/tarvek_run.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tarvek::testsupport {

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TarvekRun::TarvekRun() {
  std::string pattern = (fs::temp_directory_path() / "tarvek-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  workDir_ = root_ / "work";
  binDir_ = root_ / "bin";
  fakeDir_ = root_ / "fake";
  fs::create_directories(workDir_);
  fs::create_directories(binDir_);
  fs::create_directories(fakeDir_);
  fs::create_symlink(FAKE_PELSUND_BINARY, binDir_ / "pelsund");
}

TarvekRun::~TarvekRun() {
  std::error_code ignored;
  // A test may have left a directory without write or search rights behind.
  fs::permissions(workDir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

void TarvekRun::writeFile(const std::string& name, std::string_view bytes) const {
  writeBytes(workDir_ / name, bytes);
}

std::string TarvekRun::readFile(const std::string& name) const { return readBytes(workDir_ / name); }

bool TarvekRun::exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(workDir_ / name));
}

void TarvekRun::answer(std::string_view address, std::string_view answerLine) {
  answers_.append(address).append("\t").append(answerLine).append("\n");
  writeBytes(fakeDir_ / "answers.tsv", answers_);
}

void TarvekRun::answerCall(int call, std::string_view bytes) const {
  writeBytes(fakeDir_ / ("answer." + std::to_string(call)), bytes);
}

void TarvekRun::behaviour(std::string_view what) const { writeBytes(fakeDir_ / "behaviour", what); }

void TarvekRun::behaviourOfCall(int call, std::string_view what) const {
  writeBytes(fakeDir_ / ("behaviour." + std::to_string(call)), what);
}

std::vector<std::vector<std::string>> TarvekRun::geocoderCalls() const {
  std::vector<std::vector<std::string>> calls;
  if (!fs::exists(fakeDir_ / "calls.log")) return calls;
  const std::string log = readBytes(fakeDir_ / "calls.log");
  std::size_t at = 0;
  while (at < log.size()) {
    std::vector<std::string> arguments;
    while (at < log.size() && log[at] != '\n') {
      const std::size_t colon = log.find(':', at);
      const std::size_t length = std::stoul(log.substr(at, colon - at));
      arguments.push_back(log.substr(colon + 1, length));
      at = colon + 1 + length;
      if (at < log.size() && log[at] == ' ') ++at;
    }
    calls.push_back(arguments);
    ++at;
  }
  return calls;
}

int TarvekRun::geocoderCallsBegun() const {
  std::ifstream in(fakeDir_ / "count");
  int count = 0;
  in >> count;
  return count;
}

void TarvekRun::removeGeocoder() const { fs::remove(binDir_ / "pelsund"); }

std::vector<std::string> TarvekRun::environment() const {
  return {"PATH=" + binDir_.string() + ":/usr/bin:/bin", "FAKE_PELSUND_DIR=" + fakeDir_.string(),
          "LANG=C"};
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) const {
  std::vector<std::string> argv{TARVEK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv, workDir_.string(), environment);
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments) const {
  return run(arguments, environment());
}

std::unique_ptr<StartedProcess> TarvekRun::start(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{TARVEK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<StartedProcess>(argv, workDir_.string(), environment());
}

std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace tarvek::testsupport
