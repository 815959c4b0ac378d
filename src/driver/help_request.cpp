#include "driver/help_request.h"

#include "driver/start_up.h"
#include "text/text.h"

namespace tarvek {

std::optional<int> answerHelpRequest(const std::vector<std::string>& arguments,
                                     Console& console) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--version") {
    console.showLine(concat("tarvek ", versionText));
    return 0;
  }
  if (arguments[0] != "--help" && arguments[0] != "-h") return std::nullopt;

  showBanner(console);
  showUsage(console);
  console.showLine("");
  console.showLine("Files, in the current directory:");
  console.showLine("  tarvek.ein   the dossier read; an empty line is appended at every run");
  console.showLine("  tarvek.out   the dossier with the new positions: the next run's input");
  console.showLine("  tarvek.poi   the POI list");
  console.showLine("  tarvek.bl    the #BL list");
  console.showLine("  tarvek.non   the addresses that found no usable position");
  console.showLine("  PELSUND.SNG  the answer of the geocoder pelsund (found on PATH)");
  console.showLine("Exit status:");
  console.showLine("  0 done, 1 no usable tarvek.ein, 2 usage shown, 130 interrupted,");
  console.showLine("  any other number: the number of the fatal error that ended the run");
  return 0;
}

}  // namespace tarvek
