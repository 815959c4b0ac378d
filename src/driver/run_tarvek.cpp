#include "driver/run_tarvek.h"

#include <new>

#include "console/console.h"
#include "driver/help_request.h"
#include "driver/run_end.h"
#include "driver/run_sequence.h"
#include "driver/run_services.h"
#include "driver/start_up.h"
#include "failure/fatal_error.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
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
  RunServices services{console, files, commands, platform.processes, interrupts, pool, progress};

  try {
    if (const auto status = answerHelpRequest(invocation.arguments, console)) return *status;
    const RunSettings settings = startUp(console, commands, invocation.arguments);
    return runSequence(settings, services);
  } catch (const UsageStop&) {
    return stopRun(console, files, progress.linesRead());
  } catch (const FatalError& error) {
    return reportFatal(console, files, error.number(), progress.linesRead(), error.diagnostic());
  } catch (const BreakRequest&) {
    return reportBreak(console, files);
  } catch (const std::bad_alloc&) {
    return reportFatal(console, files, failure::outOfMemory, progress.linesRead(),
                       "out of memory");
  }
}

}  // namespace tarvek
