// The protocol call of the pelsund binary over the gazetteer file and the world towns.
#include <chrono>

#include "commands/command_table.h"
#include "protocol/request.h"
#include "sources/geonames_towns.h"
#include "support/program_runner.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

const std::string gazetteer =
    "# demo\n"
    "Marienplatz 8, 80331 M\xC3\xBCnchen\t48.137154\t11.576124\t9\n"
    "Broken line without tabs\n";

TEST_F(PelsundProgram, AnswersFromTheGazetteerTheTownsOrNotAtAll) {
  writeFile("pelsund.tsv", gazetteer);
  const struct {
    std::vector<std::string> arguments;
    const char* answer;
  } cases[] = {
      {{"Marienplatz 8, 80331 M\x81nchen", "/q"}, "200,9,48.137154,11.576124\r\n"},
      {{"MARIENPLATZ", "8,", "80331", "MUENCHEN", "/q"}, "200,9,48.137154,11.576124\r\n"},
      {{"Kaufingerstr. 1, 80331 M\x81nchen", "/q"}, "200,4,48.137430,11.575490\r\n"},
      {{"Unter den Linden 1, 10117 Berlin", "/q"}, "200,4,52.524370,13.410530\r\n"},
      // Five digits rule out Fribourg, known in German as Freiburg.
      {{"Kaiser-Joseph-Str. 1, 79098 Freiburg", "/q"}, "200,4,47.995900,7.852220\r\n"},
      {{"Dorfstr. 1, 99999 Nirgendwo", "/q"}, "602,0,0,0\r\n"},
      {{"/q"}, "601,0,0,0\r\n"},
      {{" , ", "/q"}, "601,0,0,0\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.answer, c.answer) << c.arguments[0];
    EXPECT_EQ(outcome.exitStatus, 0) << c.arguments[0];
  }
  const Outcome outcome = run({"Marienplatz 8, 80331 M\x81nchen", "/q"});
  EXPECT_NE(outcome.errors.find("pelsund: pelsund.tsv:3: "), std::string::npos) << outcome.errors;
}

TEST_F(PelsundProgram, UnreadableDataGivesFailureAnswerAndAReason) {
  writeFile("pelsund.tsv", gazetteer);
  const struct {
    std::vector<std::string> environment;
    const char* reason;
  } cases[] = {
      {{"PELSUND_GAZETTEER=missing.tsv"}, "missing.tsv"},
      {{"PELSUND_TOWNS=/nonexistent/libgeonames.so.0"}, "cannot load the world gazetteer"},
      {{"PELSUND_TOWN_NAMES=pelsund.tsv"}, "pelsund.tsv is not a readable message catalog"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({"Dorfstr. 1, 99999 Nirgendwo", "/q"}, c.environment);
    EXPECT_EQ(outcome.answer, "500,0,0,0\r\n") << c.environment[0];
    EXPECT_EQ(outcome.exitStatus, 0) << c.environment[0];
    EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
  }
  // The world gazetteer is not needed for an address that the file knows.
  const Outcome known = run({"Marienplatz 8, 80331 M\x81nchen", "/q"},
                            {"PELSUND_GAZETTEER=pelsund.tsv", "PELSUND_TOWNS=/nonexistent"});
  EXPECT_EQ(known.answer, "200,9,48.137154,11.576124\r\n");
  // A source that fails does not hide what a later one found, but its reason is still shown.
  const Outcome town = run({"Hauptstr. 1, Berlin", "/q"}, {"PELSUND_GAZETTEER=missing.tsv"});
  EXPECT_EQ(town.answer, "200,4,52.524370,13.410530\r\n");
  EXPECT_NE(town.errors.find("missing.tsv"), std::string::npos) << town.errors;
}

// The demo dossier is meant to show every outcome in one run; this keeps it that way.
TEST_F(PelsundProgram, DemoDossierMeetsEveryOutcome) {
  const std::string dossier = contents(fs::path(PELSUND_EXAMPLES) / "demo.ein");
  const std::string gazetteerFile =
      "PELSUND_GAZETTEER=" + (fs::path(PELSUND_EXAMPLES) / "pelsund.tsv").string();
  const std::string key = "\r\nAdresse: ";
  int exact = 0, town = 0, unknown = 0, records = 0;
  for (auto at = dossier.find(key); at != std::string::npos; at = dossier.find(key, at + 1)) {
    const auto start = at + key.size();
    const Outcome outcome =
        run({dossier.substr(start, dossier.find('\r', start) - start), "/q"}, {gazetteerFile});
    ++records;
    exact += outcome.answer.rfind("200,9,", 0) == 0 || outcome.answer.rfind("200,8,", 0) == 0;
    town += outcome.answer.rfind("200,4,", 0) == 0;
    unknown += outcome.answer == "602,0,0,0\r\n";
    EXPECT_EQ(outcome.errors, "");
  }
  EXPECT_EQ(records, 30);
  EXPECT_EQ(exact, 18);
  EXPECT_EQ(town, 7);
  EXPECT_EQ(unknown, 5);
}

// An option pelsund does not know is refused before any answer is written; with "/q" the same
// word is an address, as the protocol has it.
TEST_F(PelsundProgram, RefusesAnUnknownOptionButNotAnAddressOfTheProtocolCall) {
  for (const char* option : {"-x", "--verbose"}) {
    const Outcome outcome = run({option});
    EXPECT_EQ(outcome.exitStatus, 2) << option;
    EXPECT_EQ(outcome.answer, "(none)") << option;
    EXPECT_EQ(outcome.errors,
              std::string("pelsund: unknown option ") + option + "; see pelsund --help\n");
  }
  const Outcome outcome = run({"-x", "/q"});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.answer, "602,0,0,0\r\n");
}

// Every command's wrong arguments show its form as --help lists it, and write no answer.
TEST_F(PelsundProgram, WrongArgumentsShowTheCommandsForm) {
  const std::string help = run({"--help"}).output;
  const std::vector<std::vector<std::string>> calls = {
      {"config", "Hauptstr. 1"}, {"cache"}, {"cache", "drop"}, {"prefetch", "-j", "0"}, {"index"}};
  for (const auto& call : calls) {
    const Outcome outcome = run(call);
    const std::string form = commandForm(call[0]);
    EXPECT_EQ(outcome.exitStatus, 2) << form;
    EXPECT_EQ(outcome.answer, "(none)") << form;
    EXPECT_NE(outcome.errors.find("sage: " + form), std::string::npos) << outcome.errors;
    EXPECT_NE(help.find("       " + form + "\n"), std::string::npos) << form;
  }
}

TEST_F(PelsundProgram, FailsWhenItCannotWriteTheAnswer) {
  fs::create_directory(dir_ / "PELSUND.SNG");
  const Outcome outcome = run({"Hauptstr. 1, Berlin", "/q"});
  EXPECT_NE(outcome.exitStatus, 0);
  EXPECT_NE(outcome.errors.find("cannot write PELSUND.SNG"), std::string::npos) << outcome.errors;
}

// Whatever befalls a call, it leaves an answer: an address past the bound is refused with a
// line, and running out of memory is a failure like any other. 20,000 words once ended in an
// abort and no answer file.
TEST_F(PelsundProgram, EveryCallLeavesAnAnswer) {
  writeFile("pelsund.tsv", gazetteer);
  std::vector<std::string> words(20000, "Strasse");
  words.push_back("/q");
  const Outcome many = run(words);
  EXPECT_EQ(many.exitStatus, 0);
  EXPECT_EQ(many.answer, "500,0,0,0\r\n");
  EXPECT_EQ(many.errors,
            "pelsund: the address is 159999 bytes long, more than 1024; not looked up\n");
  const Outcome padded = run({"Hauptstr. 1, Berlin" + std::string(1000, ' '), "/q"});
  EXPECT_EQ(padded.answer, "200,4,52.524370,13.410530\r\n") << padded.errors;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Short of memory (the sanitizers' shadow memory needs more than any limit leaves).
  std::string letters = "a";
  while (letters.size() + 2 <= maxAddressBytes) letters += " a";
  dataLimit_ = 16 << 20;
  const Outcome starved = run({letters, "/q"});
  EXPECT_EQ(starved.exitStatus, 0) << starved.errors;
  EXPECT_TRUE(starved.answer.ends_with("\r\n")) << starved.answer << starved.errors;
  dataLimit_ = 0;
#endif
}

// The gazetteer file and the towns are indexed into the cache directory once; the indexes follow
// their files and never stand in the way of an answer.
TEST_F(PelsundProgram, IndexesItsDataOnceIntoTheCacheAndFollowsChanges) {
  writeFile("pelsund.tsv", gazetteer);
  const std::vector<std::string> cache = {"XDG_CACHE_HOME=" + (dir_ / "cache").string()};
  const std::vector<std::string> known = {"Marienplatz 8, 80331 M\x81nchen", "/q"};
  const std::vector<std::string> town = {"Hauptstr. 1, Berlin", "/q"};
  for (int call = 0; call < 2; ++call) {  // the second from the cache
    const Outcome outcome = run(known, cache);
    EXPECT_EQ(outcome.answer, "200,9,48.137154,11.576124\r\n");
    EXPECT_NE(outcome.errors.find("pelsund: pelsund.tsv:3: "), std::string::npos) << call;
    EXPECT_EQ(run(town, cache).answer, "200,4,52.524370,13.410530\r\n");
  }
  const fs::path folder = dir_ / "cache" / "pelsund";
  ASSERT_TRUE(fs::exists(folder / "towns.db"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  // An edited file is indexed again, even when it keeps its modification time.
  const auto written = fs::last_write_time(dir_ / "pelsund.tsv");
  writeFile("pelsund.tsv", "Marienplatz 8, 80331 M\xC3\xBCnchen\t1\t2\n");
  fs::last_write_time(dir_ / "pelsund.tsv", written);
  Outcome edited = run(known, cache);
  EXPECT_EQ(edited.answer, "200,8,1.000000,2.000000\r\n");
  EXPECT_EQ(edited.errors, "");

  // The towns follow their catalog: a damaged one is read again, and refused.
  fs::copy_file(defaultGermanTownNames, dir_ / "names.mo");
  std::vector<std::string> ownNames = cache;
  ownNames.push_back("PELSUND_TOWN_NAMES=" + (dir_ / "names.mo").string());
  EXPECT_EQ(run({"Stephansplatz 1, A-1010 Wien", "/q"}, ownNames).answer,
            "200,4,48.208490,16.372080\r\n");
  writeFile("names.mo", "not a catalog");
  EXPECT_EQ(run({"Stephansplatz 1, A-1010 Wien", "/q"}, ownNames).answer, "500,0,0,0\r\n");

  // A damaged index is built anew, and what a killed build left behind goes with it; a cache
  // that cannot be written costs time, not the answer.
  writeFile("cache/pelsund/towns.db", "not a database");
  writeFile("cache/pelsund/towns.db.k1lled", "half an index");
  fs::last_write_time(folder / "towns.db.k1lled", written - std::chrono::hours(2));
  EXPECT_EQ(run(town, cache).answer, "200,4,52.524370,13.410530\r\n");
  EXPECT_FALSE(fs::exists(folder / "towns.db.k1lled"));
  writeFile("cache-file", "");
  EXPECT_EQ(run(town, {"XDG_CACHE_HOME=" + (dir_ / "cache-file").string()}).answer,
            "200,4,52.524370,13.410530\r\n");
}

TEST_F(PelsundProgram, ConcurrentFirstCallsAllAnswerFromAWholeIndex) {
  const std::string cache = "XDG_CACHE_HOME=" + (dir_ / "cache").string();
  char* const envp[] = {const_cast<char*>(cache.c_str()), nullptr};
  std::vector<pid_t> children;
  for (int i = 0; i < 6; ++i) {
    const fs::path own = dir_ / std::to_string(i);
    fs::create_directory(own);
    const pid_t child = fork();
    if (child == 0) {
      char* const argv[] = {const_cast<char*>(PELSUND_BINARY),
                            const_cast<char*>("Unter den Linden 1, 10117 Berlin"),
                            const_cast<char*>("/q"), nullptr};
      if (chdir(own.c_str()) == 0) execve(PELSUND_BINARY, argv, envp);
      _exit(127);
    }
    children.push_back(child);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    EXPECT_EQ(contents(dir_ / std::to_string(i) / "PELSUND.SNG"), "200,4,52.524370,13.410530\r\n");
  }
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir_ / "cache" / "pelsund"), fs::directory_iterator()),
      1);  // no temporary file left behind
}

}  // namespace
}  // namespace pelsund
