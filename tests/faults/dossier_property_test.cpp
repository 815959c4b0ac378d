// Invariants of whole runs over many generated dossiers, in-process with a table geocoder.
// The seed is fixed, so a failure names a dossier that can be rebuilt and replayed.
#include <gtest/gtest.h>

#include <random>

#include "support/directory_state.h"
#include "support/in_process_run.h"
#include "support/run_invariants.h"

namespace tarvek::testsupport {
namespace {

/// Builds dossiers from the pieces real ones are made of, plus the awkward ones: keys in any
/// letter case, blanks around lines, empty and value-less key lines, stored positions that
/// match the address or not, CR-only line ends, a last line without its line end, a trailing
/// Ctrl-Z with or without bytes behind it (which refuse the dossier).
class DossierGenerator {
 public:
  explicit DossierGenerator(std::uint32_t seed) : random_(seed) {}

  std::string dossier() {
    const std::string separator = pick({"----", "--", "", "==x==", "  --"});
    std::string bytes = separator + "\r\n";
    const int records = number(0, 12);
    for (int r = 0; r < records; ++r) {
      const std::string address = pick(addresses);
      const int lines = number(0, 6);
      for (int l = 0; l < lines; ++l) {
        // One draw a statement, as the operands of + are evaluated in no set order; drawn
        // last to first, as they first were, so the dossiers are the ones the test had.
        const std::string end = lineEnd();
        const std::string trailing = pick({"", " "});
        const std::string body = line(address);
        bytes += pick({"", " ", "  "}) + body + trailing + end;
      }
      if (r + 1 < records || chance(2)) bytes += separator + lineEnd();
    }
    if (chance(4)) bytes += "Adresse: " + pick(addresses);  // a last line without line end
    if (records > 0 && chance(5)) {
      bytes += "\x1A" + std::string(chance(2) ? number(0, 3) : number(127, 140), 'j');
    }
    return bytes;
  }

  /// A fresh geocoder answer for every address.
  std::map<std::string, std::string> answers() {
    std::map<std::string, std::string> table;
    for (const std::string& address : addresses) {
      table[address] =
          pick({"200,8,51.48,11.97", "200,5,1.5,2.5", "200,5.5,1,2", "200,9,52.52", "200,9,1,2,x",
                "200,4,1,2", "200", "602,0,0,0", "602", "", " 200,9,1,2"});
    }
    return table;
  }

  const std::vector<std::string> addresses = {"Markt 1, Halle", "Ring 3", "Nirgendwo 9", "Weg 7 \t",
                                              "a;b|c"};

 private:
  std::string line(const std::string& address) {
    switch (number(0, 9)) {
      case 0:
      case 1:
        return pick({"Adresse", "ADRESSE", "adresse"}) + ": " + address;
      case 2:
        return "Name: " + pick({"Rathaus", "Post", "  Alt  "});
      case 3: {
        const std::string value = pick({"52.5", "", "  1"});
        return pick({"GeoBreite", "geobreite"}) + ": " + value;
      }
      case 4:
        return "GeoLaenge: " + pick({"13.4", "x,y"});
      case 5: {
        const std::string stored = pick(addresses);
        return pick({"Geoadresse", "GEOADRESSE"}) + ": " + stored;
      }
      case 6:
        return "Adresse:";
      case 7:
        return "\tAdresse: tab";
      default:
        return pick({"Notiz: nichts", "", "GeoGenauigkeit: 9"});
    }
  }

  std::string lineEnd() { return chance(8) ? "\r" : "\r\n"; }
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int oneIn) { return number(1, oneIn) == 1; }
  std::string pick(const std::vector<std::string>& choices) {
    return choices[static_cast<std::size_t>(number(0, static_cast<int>(choices.size()) - 1))];
  }

  std::mt19937 random_;
};

std::string escaped(std::string_view bytes) {
  std::string result;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      result += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      result += hex;
    }
  }
  return result;
}

ObservedRun runOnce(InProcessRun& run, const std::string& dossier) {
  run.dir.writeFile("tarvek.ein", dossier);
  run.console.output.clear();
  run.geocoder.asked.clear();
  ObservedRun observed;
  observed.dossierBefore = dossier;
  observed.exitStatus = run.run({"Adresse", "Name"});
  observed.filesAfter = directoryState(run.dir.path());
  observed.console = run.console.output;
  observed.asked = run.geocoder.asked;
  return observed;
}

TEST(DossierProperties, HoldForEveryGeneratedDossierAndItsSecondRun) {
  DossierGenerator generator(20071020);
  for (int n = 0; n < 300; ++n) {
    const std::string dossier = generator.dossier();
    InProcessRun run;
    run.geocoder.answers = generator.answers();
    const RunModel model{"adresse", [&](const std::string& address) {
                           const auto it = run.geocoder.answers.find(address);
                           return it == run.geocoder.answers.end() ? "602,0,0,0" : it->second;
                         }};
    SCOPED_TRACE("dossier " + std::to_string(n) + ": " + escaped(dossier));

    const ObservedRun first = runOnce(run, dossier);
    if (refusedAsTooShort(dossier) || refusedForTextBehindCtrlZ(dossier)) {
      ASSERT_EQ(first.exitStatus, 1) << first.console;
      ASSERT_EQ(first.filesAfter, (std::map<std::string, std::string>{{"tarvek.ein", dossier}}));
      continue;
    }
    ASSERT_EQ(first.exitStatus, 0) << first.console;
    ASSERT_EQ(brokenPromise(first, model), "");
    ASSERT_TRUE(outputRereadsAsWritten(first, model));
    EXPECT_EQ(run.files.openHandles(), 0u);

    const ObservedRun second = runOnce(run, first.filesAfter.at("tarvek.out"));
    ASSERT_EQ(second.exitStatus, 0) << second.console;
    ASSERT_EQ(brokenPromise(second, model), "");
    ASSERT_EQ(second.asked, askedAgain(first, model));
    // Whatever a dossier holds, the run touches its own files only.
    for (const std::string& name : run.files.namesUsed()) {
      ASSERT_TRUE(name == "tarvek.ein" || name == "tarvek.out" || name == "tarvek.bl" ||
                  name == "tarvek.poi" || name == "tarvek.non" || name == "PELSUND.SNG" ||
                  name == "tarvek.lck" || name == "Adresse")
          << name;
    }
  }
}

// A separator line may equal a position line the run writes: in the copy that line ends the
// accepted record early, before its "Geo" address line, so the next run asks for it again.
TEST(DossierProperties, ASeparatorEqualToAWrittenPositionLineCutsTheRecordInTheCopy) {
  const struct {
    std::string separator;
    std::vector<std::string> askedAgain;
  } cases[] = {
      {"Geoadresse: Ring 3", {"Ring 3"}},
      {"GeoBreite: 51.48", {"Ring 3"}},
      {"Geoadresse: Ring 4", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.separator);
    InProcessRun run;
    run.geocoder.answers = {{"Ring 3", "200,8,51.48,11.97"}};
    const RunModel model{"adresse", [](const std::string&) { return "200,8,51.48,11.97"; }};

    const ObservedRun first = runOnce(run, c.separator + "\rAdresse: Ring 3");
    ASSERT_EQ(first.asked, std::vector<std::string>{"Ring 3"});
    ASSERT_EQ(brokenPromise(first, model), "");
    const ObservedRun second = runOnce(run, first.filesAfter.at("tarvek.out"));
    ASSERT_EQ(second.exitStatus, 0) << second.console;
    EXPECT_EQ(brokenPromise(second, model), "");
    EXPECT_EQ(second.asked, c.askedAgain);
    EXPECT_EQ(askedAgain(first, model), c.askedAgain);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
