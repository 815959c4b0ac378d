// A scriptable stand-in for the geocoder, for whole-run tests. Installed on PATH as "pelsund".
//
// Everything it does is steered by the directory named in FAKE_PELSUND_DIR:
//   calls.log        every call appends one line: each argument after argv[0] as
//                    "<length>:<bytes>", separated by blanks
//   count            the number of calls so far
//   answer.<k>       for call k: its bytes are copied to PELSUND.SNG as they are
//   answers.tsv      otherwise: lines "address TAB answer"; the answer for the call's address
//                    is written followed by CR LF
//   answer.default   otherwise: its bytes are copied as they are
//                    (without any of these, the answer is "602,0,0,0" CR LF)
//   behaviour.<k>    for call k, or behaviour for every call: "nowrite" (write no answer),
//                    "exit N" (end with status N after writing), "signal N" (raise signal N
//                    after writing), "sleep S" (sleep S seconds before writing), "link PATH"
//                    (make PELSUND.SNG a symbolic link to PATH instead of writing it), "fifo"
//                    (make PELSUND.SNG a FIFO that nobody writes), "remove PATH" (remove PATH,
//                    then write the answer), "hang S" (ignore SIGINT, SIGTERM and SIGHUP and
//                    sleep S seconds before writing)
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes, bool append = false) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << bytes;
}

std::string answerFor(const std::string& dir, int call, const std::string& address) {
  if (auto exact = readFile(dir + "/answer." + std::to_string(call))) return *exact;
  if (auto table = readFile(dir + "/answers.tsv")) {
    std::istringstream lines(*table);
    std::string line;
    while (std::getline(lines, line)) {
      const auto tab = line.find('\t');
      if (tab != std::string::npos && line.compare(0, tab, address) == 0 && tab == address.size()) {
        return line.substr(tab + 1) + "\r\n";
      }
    }
  }
  if (auto fallback = readFile(dir + "/answer.default")) return *fallback;
  return "602,0,0,0\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const char* dirEnv = std::getenv("FAKE_PELSUND_DIR");
  if (dirEnv == nullptr) return 99;
  const std::string dir = dirEnv;

  std::string logLine;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i > 1) logLine += ' ';
    logLine += std::to_string(arg.size()) + ":" + arg;
  }
  writeFile(dir + "/calls.log", logLine + "\n", true);

  const int call = std::atoi(readFile(dir + "/count").value_or("0").c_str()) + 1;
  writeFile(dir + "/count", std::to_string(call));

  std::string behaviour = readFile(dir + "/behaviour." + std::to_string(call))
                              .value_or(readFile(dir + "/behaviour").value_or(""));
  std::istringstream words(behaviour);
  std::string verb;
  std::string argument;
  words >> verb >> argument;
  const long amount = std::atol(argument.c_str());

  if (verb == "hang") {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, SIG_IGN);
  }
  if (verb == "sleep" || verb == "hang") sleep(static_cast<unsigned>(amount));
  if (verb == "remove") unlink(argument.c_str());
  if (verb == "link") {
    symlink(argument.c_str(), "PELSUND.SNG");
  } else if (verb == "fifo") {
    mkfifo("PELSUND.SNG", 0600);
  } else if (verb != "nowrite") {
    writeFile("PELSUND.SNG", answerFor(dir, call, argc > 1 ? argv[1] : ""));
  }
  if (verb == "exit") return static_cast<int>(amount);
  if (verb == "signal") {
    std::signal(static_cast<int>(amount), SIG_DFL);
    std::raise(static_cast<int>(amount));
  }
  return 0;
}
