// The example adapter keeps to the protocol whatever the geocoder behind it prints.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

// Runs the script once per case against a stub geocoder and compares the answer file byte for
// byte. The stub prints latitude, longitude and accuracy; the answer puts the accuracy second and
// the coordinates last with six decimals, so "52.5 -13.25 4" becomes "200,4,52.500000,-13.250000".
TEST(AdapterExample, TakesOnlyWellFormedPositionsFromItsGeocoder) {
  const testing::ScratchDirectory scratch("adapter");
  const fs::path& dir = scratch.path();
  // The stand-in geocoder prints what the case says and exits as it says.
  std::ofstream(dir / "geocoder")
      << "#!/bin/sh\nprintf '%s\\n' \"$STUB_OUTPUT\"\nexit $STUB_STATUS\n";
  // The stub is started as a program, so it needs the execute permission that a newly written file
  // lacks.
  fs::permissions(dir / "geocoder", fs::perms::owner_all);

  // A blank address gives 601 although the stub offers a valid position, and a failing geocoder
  // gives 602. Output that breaks the format gives 500 even with exit status 0: decimal commas, an
  // exponent, a missing or extra field, accuracy 12 or latitude 91.
  const struct {
    const char* address;
    const char* output;
    int status;
    const char* answer;
  } cases[] = {
      {"Marienplatz 8, M\x81nchen", "48.13734 11.57598 9", 0, "200,9,48.137340,11.575980"},
      {"Hauptstr. 1, Berlin", "52.5 -13.25 4", 0, "200,4,52.500000,-13.250000"},
      {"Hauptstr. 1, Berlin", "", 1, "602,0,0,0"},
      {"  ", "52.5 13.4 8", 0, "601,0,0,0"},
      {"Hauptstr. 1, Berlin", "null null", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "null null 8", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "52,5 13,4 8", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "52.5 13.4", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "52.5 13.4 12", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "5.2e1 13.4 8", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "91.0 13.4 8", 0, "500,0,0,0"},
      {"Hauptstr. 1, Berlin", "52.5 13.4 8 extra", 0, "500,0,0,0"},
  };
  for (const auto& c : cases) {
    // The old answer is removed first, so a case cannot pass on the file of the one before. Values
    // stand in single quotes and so must not contain one.
    const std::string command = "cd '" + dir.string() + "' && rm -f PELSUND.SNG && GEOCODER='" +
                                (dir / "geocoder").string() + "' STUB_OUTPUT='" + c.output +
                                "' STUB_STATUS=" + std::to_string(c.status) + " bash '" +
                                PELSUND_EXAMPLES + "/adapter-example.sh' '" + c.address +
                                "' /q 2>/dev/null";
    // The script has to exit with 0 even when the geocoder fails; the error shows only in the
    // answer.
    EXPECT_EQ(std::system(command.c_str()), 0) << c.output;
    // Binary mode leaves the expected CR LF ending as written. A missing file reads as empty and
    // fails the comparison.
    std::ifstream in(dir / "PELSUND.SNG", std::ios::binary);
    const std::string answer((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(answer, std::string(c.answer) + "\r\n") << c.output;
  }
}

}  // namespace
}  // namespace pelsund
