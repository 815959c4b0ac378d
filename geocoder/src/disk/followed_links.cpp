#include "disk/followed_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "data_error.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int mostLinks = 40;

// Pushes the parts of `path` onto `parts`, the first last, so that it is taken next.
void pushParts(const fs::path& path, std::vector<std::string>& parts) {
  std::vector<std::string> these;
  for (const fs::path& part : path.relative_path()) these.push_back(part.string());
  parts.insert(parts.end(), these.rbegin(), these.rend());
}

bool mayFollow(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

std::string followLinks(const std::string& path) {
  std::vector<std::string> rest;
  pushParts(fs::absolute(path), rest);
  fs::path at = "/";
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.back());
    rest.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    struct stat link {};
    if (lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      at = next;
      continue;
    }
    if (++links > mostLinks) throw DataError("cannot follow the links of " + path + ": a loop");
    struct stat folder {};
    if (stat(at.c_str(), &folder) != 0 || !mayFollow(folder, link)) {
      throw DataError("will not follow the link " + next.string() + ": it belongs to user " +
                      std::to_string(link.st_uid) +
                      " in a folder that anyone may write to, and may point anywhere");
    }
    std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
    const ssize_t size = readlink(next.c_str(), target.data(), target.size());
    if (size < 0 || static_cast<std::size_t>(size) >= target.size()) {
      throw DataError("cannot follow the link " + next.string());
    }
    target.resize(static_cast<std::size_t>(size));
    if (fs::path(target).is_absolute()) at = "/";
    pushParts(target, rest);
  }
  return at.string();
}

}  // namespace pelsund
