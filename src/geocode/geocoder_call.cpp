/*
 * Starts the geocoder for one address and waits for it, leaving its answer in a file for the
 * caller to read.
 */
#include "geocode/geocoder_call.h"

#include <string>
#include <vector>

#include "failure/fatal_error.h"
#include "process/command_runner.h"

namespace tarvek {

bool runGeocoder(ProcessLauncher& launcher, Interrupts& interrupts, FileTable& files,
                 const std::string& answerName, std::string_view address) {
  // The 1 is the space before the address and the 3 is " /q": an address of 113 bytes makes a
  // command of 124.
  const std::size_t commandLength = geocoderProgram.size() + 1 + address.size() + 3;
  if (commandLength > maxCommandLength) {
    raiseFatal(failure::illegalFunctionCall,
               "the geocoder command for an address of " + std::to_string(address.size()) +
                   " bytes is longer than " + std::to_string(maxCommandLength) + " bytes");
  }
  files.removeFile(answerName);
  // A break already requested is acted on before the program starts.
  interrupts.checkBreak();
  const std::string program(geocoderProgram);
  const ChildOutcome outcome =
      launcher.runAndWait(program, {program, std::string(address), "/q"}, true);
  if (outcome.endedByInterrupt) interrupts.requestBreak();
  return outcome.startError == 0;
}

}  // namespace tarvek
