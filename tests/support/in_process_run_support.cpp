#include "support/in_process_run.h"

#include "driver/platform.h"
#include "driver/run_tarvek.h"

namespace tarvek::testsupport {

ChildOutcome TableGeocoder::runAndWait(const std::string& program,
                                       const std::vector<std::string>& argv, bool) {
  if (program != "pelsund") return {};
  asked.push_back(argv.at(1));
  const auto known = answers.find(argv.at(1));
  dir_.writeFile("PELSUND.SNG", (known == answers.end() ? "602,0,0,0" : known->second) + "\r\n");
  return {};
}

// Members are built in declaration order, so `dir` must stay declared before `realFiles`, which
// needs its descriptor.
InProcessRun::InProcessRun() : realFiles(dir.fd()), files(realFiles), geocoder(dir) {}

int InProcessRun::run(const std::vector<std::string>& arguments) {
  Platform platform{files, console, geocoder, breakFlag};
  return runTarvek(Invocation{arguments, {}, dir.path().string()}, platform);
}

}  // namespace tarvek::testsupport
