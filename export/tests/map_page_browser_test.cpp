// The map page in a real browser: headless Chromium opens the file, and the page reports on
// its <body> what it drew (markers, the list of records without a position), any error it met
// and how many resources it loaded. A screenshot is kept in the build tree.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

/// The number of pixels of the PNG file `path` that have exactly the colour `rgb`.
std::size_t pixelsOfColour(const std::filesystem::path& path, std::uint32_t rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return 0;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
    return 0;
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const std::uint32_t colour = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    count += colour == rgb;
  }
  return count;
}

/// Takes a screenshot of `page` into the build tree's artifacts as `name`.
std::filesystem::path screenshot(const TempDir& dir, const std::filesystem::path& page,
                                 const std::string& name) {
  std::filesystem::create_directories(EXPORT_ARTIFACTS);
  const std::filesystem::path shot = std::filesystem::path(EXPORT_ARTIFACTS) / name;
  std::filesystem::remove(shot);
  const auto taken = runChromium(dir, "--screenshot=" + shot.string(), page);
  EXPECT_EQ(taken.exitStatus, 0) << taken.err;
  return shot;
}

/// `value` of the body attribute `name`, empty when it is missing.
std::string attribute(const std::map<std::string, std::string>& body, const std::string& name) {
  const auto found = body.find(name);
  return found == body.end() ? "" : found->second;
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
  EXPECT_EQ(attribute(body, "data-streets"), "0");
  EXPECT_EQ(body.count("data-unplaced") ? body.at("data-unplaced") : "", "2");
  EXPECT_EQ(body.count("data-resources") ? body.at("data-resources") : "", "0");
  // The name that tries to end the script is data: no <b> element came of it.
  EXPECT_EQ(dump.out.find("<b>Gerold</b>"), std::string::npos);
  EXPECT_NE(dump.out.find("Volkmar H\u00fcnninghaus"), std::string::npos);

  std::ifstream png(screenshot(dir, dir.pathOf("map.html"), "map-page.png"), std::ios::binary);
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1A\n");
}

/// Six records in Liechtenstein and one in Alabama, all found at their address.
std::string sevenRecords() {
  const std::vector<std::pair<const char*, const char*>> places = {
      {"47.13896", "9.52198"},  {"47.16652", "9.50993"}, {"47.10625", "9.52713"},
      {"47.06597", "9.49881"},  {"47.21148", "9.52230"}, {"47.21856", "9.54296"},
      {"32.37735", "-86.30093"}};
  std::string dossier = "----\r\n";
  int number = 0;
  for (const auto& [latitude, longitude] : places) {
    const std::string address = "Strasse " + std::to_string(++number);
    dossier += "Name: Kunde " + std::to_string(number) + "\r\nAdresse: " + address +
               "\r\nGeoGenauigkeit: 9\r\nGeoBreite: " + latitude + "\r\nGeoLaenge: " + longitude +
               "\r\nGeoadresse: " + address + "\r\n----\r\n";
  }
  return dossier;
}

TEST(MapPageBrowser, DrawsTheStreetsOfTheExtractAroundTheMainGroupOffline) {
  if (!std::filesystem::exists(chromium)) GTEST_SKIP() << "Chromium (chromium) is not installed";
  TempDir dir;
  dir.writeFile("tarvek.out", sevenRecords());
  const auto exported =
      runExport(dir, {"--format", "html", "--basemap", TARVEK_EXAMPLE_EXTRACT, "-o", "map.html"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;

  const auto dump = runChromium(dir, "--dump-dom", dir.pathOf("map.html"));
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  const auto body = bodyAttributes(dump.out);
  EXPECT_EQ(attribute(body, "data-errors"), "");
  EXPECT_EQ(attribute(body, "data-ready"), "yes");
  EXPECT_EQ(attribute(body, "data-resources"), "0");
  EXPECT_EQ(attribute(body, "data-markers"), "7");
  EXPECT_GT(std::stoi("0" + attribute(body, "data-streets")), 500);
  // The Alabama point is listed, and the view holds the six in Liechtenstein and no more.
  EXPECT_EQ(attribute(body, "data-outside"), "1");
  EXPECT_NE(dump.out.find("Outside the view (1)"), std::string::npos);
  EXPECT_NE(dump.out.find(">Show all 7 points</button>"), std::string::npos);
  double south = 0, west = 0, north = 0, east = 0;
  ASSERT_EQ(std::sscanf(attribute(body, "data-view").c_str(), "%lf,%lf,%lf,%lf", &south, &west,
                        &north, &east),
            4)
      << attribute(body, "data-view");
  EXPECT_LE(south, 47.06597);
  EXPECT_GE(north, 47.21856);
  EXPECT_LE(west, 9.49881);
  EXPECT_GE(east, 9.54296);
  EXPECT_LT(north - south, 1.0);
  EXPECT_LT(east - west, 1.0);

  // Pixels in a main road's colour, and in the address points' colour for six points in view
  // (a point's fill is some 120 pixels).
  const auto shot = screenshot(dir, dir.pathOf("map.html"), "map-page-streets.png");
  EXPECT_GT(pixelsOfColour(shot, 0xf0a550), 1000u);
  EXPECT_GT(pixelsOfColour(shot, 0x2e7d32), 6 * 60u);
}

/// A script run after the page's own: it notes on the <body>, as "data-STATE-...", how many
/// names the first view shows and how many of them overlap a point (the circle of radius 7
/// about where the view's box puts it) or another name, and the list of points outside the
/// view; then the same after the button "Show all N points", and after it again.
const char* const nameCheck = R"(<script>
(function () {
  const body = document.body;
  const records = JSON.parse(document.getElementById('records').textContent);
  const mercator = function (latitude) {
    return Math.log(Math.tan(Math.PI / 4 + latitude * Math.PI / 360));
  };
  function note(state) {
    const frame = document.getElementById('map').getBoundingClientRect();
    const [south, west, north, east] = body.getAttribute('data-view').split(',').map(Number);
    const points = records.features.filter(function (f) { return f.geometry !== null; })
      .map(function (f) {
        const [longitude, latitude] = f.geometry.coordinates;
        return {x: frame.left + (longitude - west) / (east - west) * frame.width,
          y: frame.top + (mercator(north) - mercator(latitude)) /
            (mercator(north) - mercator(south)) * frame.height};
      });
    // A name taken away fades out before it leaves the page.
    const names = Array.from(document.querySelectorAll('.leaflet-tooltip'))
      .filter(function (e) { return e.style.opacity !== '0'; })
      .map(function (e) { return e.getBoundingClientRect(); });
    let overPoints = 0;
    let overNames = 0;
    names.forEach(function (r, i) {
      points.forEach(function (p) {
        if (p.x + 7 > r.left && p.x - 7 < r.right && p.y + 7 > r.top && p.y - 7 < r.bottom) {
          overPoints += 1;
        }
      });
      names.slice(i + 1).forEach(function (o) {
        if (o.left < r.right && r.left < o.right && o.top < r.bottom && r.top < o.bottom) {
          overNames += 1;
        }
      });
    });
    const heading = document.getElementById('outside-heading');
    body.setAttribute('data-' + state + '-names', String(names.length));
    body.setAttribute('data-' + state + '-over-points', String(overPoints));
    body.setAttribute('data-' + state + '-over-names', String(overNames));
    body.setAttribute('data-' + state + '-outside',
        heading.hidden ? 'hidden' : heading.textContent + ': ' +
        Array.from(document.querySelectorAll('#outside li'))
          .map(function (e) { return e.textContent; }).join('; '));
  }
  note('first');
  document.querySelector('.view-choice').click();
  note('all');
  document.querySelector('.view-choice').click();
  note('again');
})();
</script>
)";

/// The map page `page` of `dir` with `script` run after the page's own, as `name`.
std::filesystem::path withScript(const TempDir& dir, const std::string& page,
                                 const std::string& script, const std::string& name) {
  std::string html = dir.readFile(page);
  html.insert(html.rfind("</body>"), script);
  dir.writeFile(name, html);
  return dir.pathOf(name);
}

TEST(MapPageBrowser, NamesGiveWayToPointsAndEachOtherAndTheListFollowsTheView) {
  if (!std::filesystem::exists(chromium)) GTEST_SKIP() << "Chromium (chromium) is not installed";
  TempDir dir;
  // Points on Vaduz, Schaan, Triesen and Eschen, where their names stand, and one in Alabama.
  dir.writeFile("tarvek.out", sevenRecords());
  const auto exported =
      runExport(dir, {"--format", "html", "--basemap", TARVEK_EXAMPLE_EXTRACT, "-o", "map.html"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  const auto checked = withScript(dir, "map.html", nameCheck, "checked.html");
  const auto dump = runChromium(dir, "--dump-dom", checked);
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  const auto body = bodyAttributes(dump.out);
  EXPECT_EQ(attribute(body, "data-errors"), "");
  for (const char* state : {"first", "all", "again"}) {
    SCOPED_TRACE(state);
    const std::string prefix = std::string("data-") + state;
    EXPECT_EQ(attribute(body, prefix + "-over-points"), "0");
    EXPECT_EQ(attribute(body, prefix + "-over-names"), "0");
  }
  // The villages' names are still there, beside their points.
  EXPECT_GE(std::stoi("0" + attribute(body, "data-first-names")), 8);
  EXPECT_EQ(attribute(body, "data-first-outside"), "Outside the view (1): Kunde 7 Strasse 7");
  EXPECT_EQ(attribute(body, "data-all-outside"), "hidden");
  EXPECT_EQ(attribute(body, "data-again-outside"), attribute(body, "data-first-outside"));

  // To be looked at: the first view, and all points at the zoom of the world.
  screenshot(dir, checked, "map-page-names.png");
  const std::string showAll = "<script>document.querySelector('.view-choice').click();</script>\n";
  screenshot(dir, withScript(dir, "map.html", showAll, "all.html"), "map-page-all.png");
}

}  // namespace
}  // namespace tarvek::exporter::testing
