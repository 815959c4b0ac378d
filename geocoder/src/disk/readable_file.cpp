#include "disk/readable_file.h"

#include <unistd.h>

namespace pelsund {

bool readableByCaller(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace pelsund
