/*
 * Builds the services of a run, takes it through its stages and turns each way it can end into an
 * exit status. Stages end early by throwing, and the handlers here pass the exception to the
 * matching report, which closes the files. `RunProgress` outlives the stages, so the reports can
 * name the line reached and the last step can tell whether a cut copy was left behind.
 */
#include "driver/run_tarvek.h"

#include <new>
#include <string>

#include "console/console.h"
#include "driver/address_listing.h"
#include "driver/help_request.h"
#include "driver/run_end.h"
#include "driver/run_files.h"
#include "driver/run_sequence.h"
#include "driver/run_services.h"
#include "driver/start_up.h"
#include "failure/fatal_error.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
#include "files/run_lock.h"
#include "process/command_runner.h"
#include "text/string_pool.h"

namespace tarvek {

int runTarvek(const Invocation& invocation, Platform& platform) {
  Interrupts interrupts(platform.breakFlag);
  StringPool pool;
  Console console(platform.console, interrupts);
  FileTable files(platform.fileSystem, pool, interrupts);
  CommandRunner commands(platform.processes, invocation.environment, interrupts);
  RunProgress progress;
  // Released after every file of the run is closed, whatever the end.
  RunLock lock(platform.fileSystem, runFile::lockName, invocation.processId);
  // Holds references to the locals above. The lock is declared after `files` and so destroyed
  // before it; the files are closed by then because `runSequence` and the reports close them
  // explicitly.
  RunServices services{
      console, files,    platform.fileSystem,        lock, commands, platform.processes, interrupts,
      pool,    progress, invocation.workingDirectory};
  if (isAddressListing(invocation.arguments)) return listAddresses(invocation.arguments, services);

  // The lambda gathers the status of every end handled below, so that the check of the copy runs
  // after the report and not just after a normal return.
  const int status = [&] {
    try {
      // Asked before `startUp`, so the answer comes without banner, cleared screen or "echo off".
      if (const auto answered = answerHelpRequest(invocation.arguments, console)) return *answered;
      const RunSettings settings = startUp(console, commands, invocation.arguments);
      // Only a hint: the run goes on with the argument as its key.
      if (const std::string hint = pathAsColumnHint(invocation.arguments[0], platform.fileSystem);
          !hint.empty()) {
        console.writeDiagnostic("tarvek: " + hint);
      }
      return runSequence(settings, services);
    } catch (const UsageStop&) {
      return stopRun(console, files, progress.linesRead());
    } catch (const FatalError& error) {
      // The line count is printed as two hexadecimal halves: after 70000 lines the address reads
      // 0001:1170.
      return reportFatal(console, files, error.number(), progress.linesRead(), error.diagnostic());
    } catch (const BreakRequest&) {
      return reportBreak(console, files);
    } catch (const std::bad_alloc&) {
      return reportFatal(console, files, failure::outOfMemory, progress.linesRead(),
                         "out of memory");
    }
  }();
  // Any end but a complete run leaves a copy that a next run must not take for the dossier.
  if (progress.copyIsIncomplete()) {
    const std::string where = progress.inputWasDone()
                                  ? std::string("its last lines could not be written")
                                  : "the run ended before line " +
                                        std::to_string(progress.linesHandled() + 1) + " of " +
                                        runFile::dossierName + " was copied";
    console.writeDiagnostic("tarvek: " + std::string(runFile::copyName) +
                            " is incomplete: " + where + "; do not use it as the next input");
  }
  return status;
}

}  // namespace tarvek
