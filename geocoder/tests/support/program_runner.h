#pragma once
// Runs the pelsund binary as a caller does: in a directory of its own, with the address as
// argument, reading PELSUND.SNG afterwards.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace pelsund {

struct Outcome {
  int exitStatus = -1;
  std::string answer;  // PELSUND.SNG, or "(none)"
  std::string output;
  std::string errors;
  long peakKib = 0;  // the program's largest resident size
};

inline std::string contents(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) return "(none)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PelsundProgram : public ::testing::Test {
 protected:
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  Outcome run(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}) {
    std::vector<char*> argv{const_cast<char*>(binary_.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const std::filesystem::path errors = dir_ / "stderr.txt";
    const std::filesystem::path output = dir_ / "stdout.txt";
    if (std::filesystem::is_regular_file(dir_ / "PELSUND.SNG"))
      std::filesystem::remove(dir_ / "PELSUND.SNG");
    const pid_t child = fork();
    if (child == 0) {
      const rlimit data{dataLimit_, dataLimit_};
      if ((dataLimit_ != 0 && setrlimit(RLIMIT_DATA, &data) != 0) || chdir(dir_.c_str()) != 0 ||
          !freopen(errors.c_str(), "w", stderr) || !freopen(output.c_str(), "w", stdout)) {
        _exit(127);
      }
      execve(binary_.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Outcome outcome;
    outcome.peakKib = usage.ru_maxrss;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.answer = contents(dir_ / "PELSUND.SNG");
    outcome.output = contents(output);
    outcome.errors = contents(errors);
    std::filesystem::remove(errors);
    std::filesystem::remove(output);
    return outcome;
  }

  testing::ScratchDirectory scratch_{"test"};
  const std::filesystem::path& dir_ = scratch_.path();
  std::string binary_ = PELSUND_BINARY;  // the program that `run` starts
  rlim_t dataLimit_ = 0;                 // the program's memory limit in bytes; 0: none
};

}  // namespace pelsund
