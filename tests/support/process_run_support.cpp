/*
 * Runs a child in one call: builds a temporary StartedProcess and hands back what its wait()
 * returns.
 */
#include "support/process_run.h"

#include "support/started_process.h"

namespace tarvek::testsupport {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment) {
  return StartedProcess(argv, directory, environment).wait();
}

}  // namespace tarvek::testsupport
