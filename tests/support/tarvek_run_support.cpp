#include "support/tarvek_run.h"

#include <filesystem>

namespace tarvek::testsupport {

namespace fs = std::filesystem;

TarvekRun::TarvekRun() { fs::create_symlink(FAKE_PELSUND_BINARY, bin_.pathOf("pelsund")); }

void TarvekRun::answer(std::string_view address, std::string_view answerLine) {
  answers_.append(address).append("\t").append(answerLine).append("\n");
  fake_.writeFile("answers.tsv", answers_);
}

void TarvekRun::answerCall(int call, std::string_view bytes) const {
  fake_.writeFile("answer." + std::to_string(call), bytes);
}

void TarvekRun::behaviour(std::string_view what) const { fake_.writeFile("behaviour", what); }

std::vector<std::vector<std::string>> TarvekRun::geocoderCalls() const {
  std::vector<std::vector<std::string>> calls;
  if (!fake_.exists("calls.log")) return calls;
  const std::string log = fake_.readFile("calls.log");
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

void TarvekRun::removeGeocoder() const { fs::remove(bin_.pathOf("pelsund")); }

std::vector<std::string> TarvekRun::environment() const {
  return {"PATH=" + bin_.path().string() + ":/usr/bin:/bin",
          "FAKE_PELSUND_DIR=" + fake_.path().string(),
          "LANG=C"};
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) const {
  std::vector<std::string> argv{TARVEK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv, work_.path().string(), environment);
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments) const {
  return run(arguments, environment());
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
