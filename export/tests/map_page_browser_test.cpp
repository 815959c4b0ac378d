// The map page in a real browser: headless Chromium opens the file, and the page reports on
// its <body> what it drew (markers, the list of records without a position), any error it met
// and how many resources it loaded. A screenshot is kept in the build tree.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "export_run.h"

namespace tarvek::exporter::testing {
namespace {

using testsupport::TempDir;

constexpr const char* chromium = "/usr/bin/chromium";

/// Runs Chromium headless on `page` with `what` (--dump-dom, --screenshot=...), with a profile
/// of its own and a time limit.
testsupport::ProcessResult runChromium(const TempDir& dir, const std::string& what,
                                       const std::filesystem::path& page) {
  const TempDir profile;
  std::vector<std::string> argv = {"/usr/bin/timeout",
                                   "-k",
                                   "10",
                                   "90",
                                   chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path().string(),
                                   "--window-size=1280,800",
                                   what};
  // Chromium's sandbox refuses to start for root.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back("file://" + page.string());
  return testsupport::runProcess(argv, dir.path().string(),
                                 {"PATH=/usr/bin:/bin", "HOME=" + profile.path().string()});
}

/// The attributes of the <body> element of a dumped DOM.
std::map<std::string, std::string> bodyAttributes(const std::string& dom) {
  std::smatch body;
  EXPECT_TRUE(std::regex_search(dom, body, std::regex("<body([^>]*)>"))) << dom.substr(0, 2000);
  std::map<std::string, std::string> attributes;
  const std::string inside = body.size() > 1 ? body[1].str() : "";
  const std::regex attribute(R"re(([a-z-]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(inside.begin(), inside.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    attributes[(*it)[1].str()] = (*it)[2].str();
  }
  return attributes;
}

TEST(MapPageBrowser, ShowsOneMarkerPerPositionAndListsTheRestWithoutErrorsOrLoads) {
  if (!std::filesystem::exists(chromium)) GTEST_SKIP() << "Chromium (chromium) is not installed";
  TempDir dir;
  dir.writeFile("tarvek.out", smallDossier);
  const auto exported = runExport(dir, {"--format", "html", "-o", "map.html"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;

  const auto dump = runChromium(dir, "--dump-dom", dir.pathOf("map.html"));
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  const auto body = bodyAttributes(dump.out);
  EXPECT_EQ(body.count("data-errors"), 0u) << body.at("data-errors");
  EXPECT_EQ(body.count("data-ready"), 1u) << "the page script did not run to its end";
  EXPECT_EQ(body.count("data-markers") ? body.at("data-markers") : "", "2");
  EXPECT_EQ(body.count("data-unplaced") ? body.at("data-unplaced") : "", "2");
  EXPECT_EQ(body.count("data-resources") ? body.at("data-resources") : "", "0");
  // The name that tries to end the script is data: no <b> element came of it.
  EXPECT_EQ(dump.out.find("<b>Gerold</b>"), std::string::npos);
  EXPECT_NE(dump.out.find("Volkmar H\u00fcnninghaus"), std::string::npos);

  std::filesystem::create_directories(EXPORT_ARTIFACTS);
  const std::filesystem::path screenshot = std::filesystem::path(EXPORT_ARTIFACTS) / "map-page.png";
  std::filesystem::remove(screenshot);
  const auto shot = runChromium(dir, "--screenshot=" + screenshot.string(), dir.pathOf("map.html"));
  ASSERT_EQ(shot.exitStatus, 0) << shot.err;
  std::ifstream png(screenshot, std::ios::binary);
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1A\n") << "no screenshot at " << screenshot;
}

}  // namespace
}  // namespace tarvek::exporter::testing
