#include "commands/index_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace pelsund {

int runIndexBuilder(const std::string& relativePath, const std::vector<std::string>& arguments) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "pelsund: index: cannot find the index builder: /proc/self/exe: "
              << error.message() << '\n';
    return 1;
  }
  const std::string builder = (self.parent_path() / relativePath).lexically_normal().string();
  std::vector<char*> argv{const_cast<char*>(builder.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(builder.c_str(), argv.data());
  std::cerr << "pelsund: index: cannot run " << builder << ": " << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace pelsund
