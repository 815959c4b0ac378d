/*
 * Turns a directory into a map from entry name to a short description, so that two snapshots can
 * be compared with ==. Both walkers share one describer and differ in depth and key.
 */
#include "support/directory_state.h"

#include <fstream>
#include <iterator>

namespace tarvek::testsupport {

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::directory_entry& entry) {
  // symlink_status does not follow links, so a link is seen as a link even when its target is
  // missing.
  const fs::file_status status = entry.symlink_status();
  if (fs::is_symlink(status)) return "<link to " + fs::read_symlink(entry.path()).string() + ">";
  if (fs::is_directory(status)) return "<directory>";
  if (!fs::is_regular_file(status)) return "<other>";
  std::ifstream in(entry.path(), std::ios::binary);
  // A file that cannot be opened gives a marker instead of ending the whole snapshot.
  if (!in) return "<unreadable>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

DirectoryState directoryState(const fs::path& directory) {
  DirectoryState state;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    state[entry.path().filename().string()] = describe(entry);
  }
  return state;
}

DirectoryState treeState(const fs::path& directory) {
  DirectoryState state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    state[fs::relative(entry.path(), directory).string()] = describe(entry);
  }
  return state;
}

}  // namespace tarvek::testsupport
