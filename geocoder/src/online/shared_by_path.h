#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pelsund {

/// The `T` of the file at `path`, made once for all the sources and threads of this process
/// that use it at the same time.
template <class T>
std::shared_ptr<T> sharedByPath(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<T>> open;
  const std::lock_guard lock(mutex);
  std::shared_ptr<T> shared = open[path].lock();
  if (!shared) {
    shared = std::make_shared<T>(path);
    open[path] = shared;
  }
  return shared;
}

}  // namespace pelsund
