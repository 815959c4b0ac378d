// A dossier never makes Tarvek write or remove any file but its own six names in the current
// directory, whatever paths its addresses, descriptions or separator line spell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "support/directory_state.h"
#include "support/in_process_run.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

const std::set<std::string> ownNames = {"tarvek.ein", "tarvek.out", "tarvek.bl",
                                        "tarvek.poi", "tarvek.non", "PELSUND.SNG"};

/// A dossier whose separator line, descriptions and addresses are all paths: up and out of the
/// directory, absolute, into the run's own files, and `escape` (a path nothing may create).
std::string pathDossier(const std::string& escape) {
  std::string dossier = "../sep\r\n";
  for (const std::string& path :
       {std::string("../x"), std::string("../../x"), escape, std::string("/"), std::string(".."),
        std::string("tarvek.out/../x"), std::string("PELSUND.SNG"), std::string("~/x"),
        std::string("$HOME/x"), std::string("../work/tarvek.ein")}) {
    dossier += "Name: " + path + "\r\nAdresse: " + path + "\r\n../sep\r\n";
  }
  return dossier;
}

TEST(Confinement, PathsInADossierChangeNothingOutsideTheRunsOwnFiles) {
  TarvekRun run;
  const std::filesystem::path root = run.workDir().parent_path();
  const std::string escape = "/tmp/tarvek-escape-" + std::to_string(getpid());
  run.writeFile("tarvek.ein", pathDossier(escape));
  run.writeFile("unrelated", "keep me");
  run.answer("../x", "200,9,1.5,2.5");
  run.answer(escape, "200,9,1.5,2.5");
  const auto outsideWork = [&] {
    DirectoryState state = treeState(root);
    std::erase_if(state, [](const auto& entry) {
      return entry.first.starts_with("work/") || entry.first.starts_with("fake/");
    });
    return state;
  };
  const DirectoryState before = outsideWork();

  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(run.run({"Adresse", "Name"}).exitStatus, 0);
    // The second run reads the first one's copy, with its position lines.
    run.writeFile("tarvek.ein", run.readFile("tarvek.out"));
  }

  EXPECT_EQ(outsideWork(), before);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(escape)));
  std::set<std::string> names;
  for (const auto& [name, content] : directoryState(run.workDir())) names.insert(name);
  std::set<std::string> expected = ownNames;
  expected.insert("unrelated");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(run.readFile("unrelated"), "keep me");
}

TEST(Confinement, TheRunAsksTheFileServicesForItsOwnNamesOnly) {
  InProcessRun run;
  run.dir.writeFile("tarvek.ein", pathDossier("/tmp/x"));
  run.geocoder.answers["../x"] = "200,9,1.5,2.5";
  ASSERT_EQ(run.run({"Adresse", "Name"}), 0);
  // Besides its files and its lock file, the run only asks whether the column names a file.
  std::set<std::string> expected = ownNames;
  expected.insert({"tarvek.lck", "Adresse"});
  EXPECT_EQ(run.files.namesUsed(), expected);
}

}  // namespace
}  // namespace tarvek::testsupport
