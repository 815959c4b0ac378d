// The commit-message hook that contributors install: run by git itself on sample messages in a
// scratch repository, so that git's own handling of the message file is part of what is tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_run.h"
#include "support/temp_dir.h"

namespace tarvek {
namespace {

using testsupport::ProcessResult;
using testsupport::runProcess;
using testsupport::TempDir;

const std::vector<std::string> gitEnvironment = {"PATH=/usr/bin:/bin",
                                                 "HOME=/nonexistent",
                                                 "GIT_CONFIG_NOSYSTEM=1",
                                                 "GIT_AUTHOR_NAME=t",
                                                 "GIT_AUTHOR_EMAIL=t@example.org",
                                                 "GIT_COMMITTER_NAME=t",
                                                 "GIT_COMMITTER_EMAIL=t@example.org",
                                                 "LC_ALL=C.UTF-8"};

ProcessResult git(const TempDir& repository, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/git");
  return runProcess(arguments, repository.path().string(), gitEnvironment);
}

/// A repository whose hooks are the project's, with one commit, and `lines` new lines staged.
void prepare(const TempDir& repository, int lines) {
  ASSERT_EQ(git(repository, {"init", "-q"}).exitStatus, 0);
  ASSERT_EQ(git(repository,
                {"config", "core.hooksPath", std::string(TARVEK_SOURCE_DIR) + "/scripts/git-hooks"})
                .exitStatus,
            0);
  repository.writeFile("first", "one\n");
  ASSERT_EQ(git(repository, {"add", "first"}).exitStatus, 0);
  ASSERT_EQ(git(repository, {"commit", "-q", "-m", "Start"}).exitStatus, 0);
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
  repository.writeFile("second", text);
  ASSERT_EQ(git(repository, {"add", "second"}).exitStatus, 0);
}

struct MessageCase {
  const char* what;
  std::string message;
  int changedLines;
  bool accepted;
  const char* complaint;  // a piece of the hook's message when it refuses
};

TEST(CommitMessageHook, AcceptsOrRefusesEachSampleMessage) {
  if (!std::filesystem::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
  const std::string subject72(72, 's');
  // "Straße" and the umlauts are two bytes each: the subject is 72 characters, 76 bytes.
  const std::string umlauts72 = "Straße über Äcker ö " + std::string(52, 'x');
  const std::vector<MessageCase> cases = {
      {"a short subject, a small change", "Fix a typo\n", 3, true, ""},
      {"72 characters", subject72 + "\n", 3, true, ""},
      {"72 characters, some of two bytes", umlauts72 + "\n", 3, true, ""},
      {"73 characters", subject72 + "s\n", 3, false, "73 characters"},
      {"a large change without a body", "Rewrite the reader\n", 30, false, "add a body"},
      {"a large change with a body", "Rewrite the reader\n\nIt read each byte twice.\n", 30, true,
       ""},
      {"only comment lines below the subject", "Rewrite the reader\n\n# Please enter...\n", 30,
       false, "add a body"},
      {"a body without the empty line", "Rewrite the reader\nIt read each byte twice.\n", 30, false,
       "one empty line"},
      {"a merge needs no body", "Merge branch 'main' into reader\n", 30, true, ""},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir repository;
    prepare(repository, c.changedLines);
    repository.writeFile("message", c.message);
    const ProcessResult commit =
        git(repository, {"commit", "-q", "-F", repository.pathOf("message").string()});
    EXPECT_EQ(commit.exitStatus == 0, c.accepted) << commit.err;
    if (!c.accepted) {
      EXPECT_NE(commit.err.find(c.complaint), std::string::npos) << commit.err;
    }
  }
}

}  // namespace
}  // namespace tarvek
