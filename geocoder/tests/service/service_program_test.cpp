// The lookup service through the real programs: a pelsund laid out with the service but
// without the whole of pelsund, so that every answer it gives can only be the service's, beside
// the built pelsund with no runtime directory, which makes every call in its own process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>
#include <set>
#include <thread>

#include "support/program_runner.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string fixtures = PELSUND_FIXTURES;
const std::string liechtenstein = std::string(PELSUND_EXAMPLES) + "/liechtenstein.osm.pbf";

// "Street Number, Postcode Town" of every address the extract tags, and the same with the
// street misspelt, without the number, and as the town alone.
std::vector<std::string> queriesOf(const std::string& extract) {
  struct Collector : osmium::handler::Handler {
    std::set<std::string> queries;
    void take(const osmium::OSMObject& object) {
      const char* street = object.tags()["addr:street"];
      const char* number = object.tags()["addr:housenumber"];
      if (street == nullptr || number == nullptr) return;
      const char* postcode = object.tags().get_value_by_key("addr:postcode", "");
      const std::string town = object.tags().get_value_by_key("addr:city", "");
      const std::string name(street);
      queries.insert(name + " " + number + ", " + postcode + " " + town);
      queries.insert(name.substr(0, name.size() / 2) + name.substr(name.size() / 2 + 1) + " " +
                     number + ", " + town);
      queries.insert(name + ", " + town);
      queries.insert(std::string(postcode) + " " + town);
    }
    void node(const osmium::Node& node) { take(node); }
    void way(const osmium::Way& way) { take(way); }
  } collector;
  osmium::io::Reader reader(extract, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
  osmium::apply(reader, collector);
  reader.close();
  return {collector.queries.begin(), collector.queries.end()};
}

class ServiceProgram : public PelsundProgram {
 protected:
  ServiceProgram() {
    fs::create_directories(programs_);
    fs::copy_file(PELSUND_BINARY, client_);
    fs::copy_file(PELSUND_SERVICE_BINARY, service_);
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  }
  ~ServiceProgram() override {
    stopServices();
    EXPECT_EQ(sockets(), 0u);
  }

  std::string index() const { return (dir_ / "addresses.db").string(); }
  std::vector<std::string> environment(std::vector<std::string> more = {}) const {
    more.push_back("PELSUND_INDEX=" + index());
    more.push_back("XDG_CACHE_HOME=" + (dir_ / "cache").string());
    more.push_back("HOME=" + dir_.string());
    return more;
  }
  std::vector<std::string> withService(std::vector<std::string> more = {}) const {
    more.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    return environment(std::move(more));
  }

  void build(const std::string& extract, const std::string& output) {
    binary_ = PELSUND_BINARY;
    const Outcome outcome = run({"index", "--output", output, extract});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  }

  // The answer of the laid-out pelsund, which has only the service to ask.
  Outcome served(const std::vector<std::string>& arguments, std::vector<std::string> more = {}) {
    binary_ = client_.string();
    return run(arguments, withService(std::move(more)));
  }
  // The answer of the built pelsund in a process of its own.
  Outcome alone(const std::vector<std::string>& arguments, std::vector<std::string> more = {}) {
    binary_ = PELSUND_BINARY;
    return run(arguments, environment(std::move(more)));
  }

  std::size_t sockets() const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime_ / "pelsund", error)) {
      count += entry.path().extension() == ".socket";
    }
    return count;
  }
  // The first call finds no service: it starts one, and fails for want of the whole program.
  void startService() {
    const std::size_t before = sockets();
    const Outcome first = served({"Städtle 1", "/q"});
    EXPECT_EQ(first.exitStatus, 1);
    EXPECT_NE(first.errors.find("cannot run"), std::string::npos) << first.errors;
    for (int i = 0; i < 5000 && sockets() == before; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(sockets(), before + 1);
  }
  void stopServices() {
    binary_ = PELSUND_WHOLE_BINARY;
    const Outcome stop = run({"service", "stop"}, withService());
    EXPECT_EQ(stop.exitStatus, 0) << stop.errors;
  }

  const fs::path client_ = dir_ / "bin" / "pelsund";
  const fs::path programs_ = dir_ / "bin" / PELSUND_PROGRAM_FOLDER;
  const fs::path service_ = programs_ / "pelsund-service";
  const fs::path runtime_ = dir_ / "runtime";
};

TEST_F(ServiceProgram, AnswersAsACallInItsOwnProcessDoes) {
  build(liechtenstein, index());
  startService();
  std::vector<std::string> queries = queriesOf(liechtenstein);
  ASSERT_GT(queries.size(), 400u);
  queries.insert(queries.end(), {"", "Nirgendwo 1, 12345 Nirgendwo", std::string(1100, 'a'),
                                 "Landstr. 19, 9494 Schaan",
                                 "St\x84"
                                 "dtle 43, FL-9490 Vaduz"});
  for (const std::string& query : queries) {
    const Outcome reference = alone({query, "/q"});
    const Outcome answer = served({query, "/q"});
    EXPECT_EQ(answer.answer, reference.answer) << query;
    EXPECT_EQ(answer.errors, reference.errors) << query;
    EXPECT_EQ(answer.exitStatus, reference.exitStatus) << query;
  }
  // Failures and diagnostics alike: an index that is missing, a gazetteer line that is not one,
  // a configuration that names no source.
  writeFile("pelsund.tsv", "Marktgasse 1, 9490 Vaduz\t47.1\t9.5\nbroken line\n");
  writeFile("empty.conf", "");
  const std::vector<std::string> variants[] = {
      {"PELSUND_INDEX=" + (dir_ / "missing.db").string()},
      {"PELSUND_GAZETTEER=" + (dir_ / "pelsund.tsv").string()},
      {"PELSUND_CONFIG=" + (dir_ / "empty.conf").string()},
  };
  for (const auto& variant : variants) {
    for (const std::string query : {"Marktgasse 1, 9490 Vaduz", "Landstr. 19, 9494 Schaan"}) {
      const Outcome reference = alone({query, "/q"}, variant);
      const Outcome answer = served({query, "/q"}, variant);
      EXPECT_EQ(answer.answer, reference.answer) << query << " " << variant[0];
      EXPECT_EQ(answer.errors, reference.errors) << query << " " << variant[0];
    }
  }
  // pelsund.tsv in the caller's directory is the caller's: the service looks there too.
  EXPECT_EQ(served({"Marktgasse 1, 9490 Vaduz", "/q"}).answer, "200,8,47.100000,9.500000\r\n");
}

TEST_F(ServiceProgram, ReopensAnIndexThatWasReplaced) {
  const std::string villages = (dir_ / "villages.db").string();
  const std::string cedorf = (dir_ / "cedorf.db").string();
  build(fixtures + "/two_villages.osm", villages);
  build(fixtures + "/one_more_town.osm", cedorf);
  fs::copy_file(villages, index());
  startService();
  const char* const queries[] = {"Hauptstraße 1, 9490 Adorf", "Lindenweg 7, Cedorf"};
  for (const char* query : queries) {
    EXPECT_EQ(served({query, "/q"}).answer, alone({query, "/q"}).answer);
  }
  const std::string before = served({queries[0], "/q"}).answer;
  fs::rename(cedorf, index());
  for (const char* query : queries) {
    EXPECT_EQ(served({query, "/q"}).answer, alone({query, "/q"}).answer) << query;
  }
  EXPECT_NE(served({queries[0], "/q"}).answer, before);
}

TEST_F(ServiceProgram, IsNeitherAskedNorStartedOutsideARuntimeDirectoryOfTheUsersAlone) {
  build(fixtures + "/two_villages.osm", index());
  fs::permissions(runtime_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  const Outcome open = served({"Hauptstraße 1, 9490 Adorf", "/q"});
  EXPECT_NE(open.errors.find("cannot run"), std::string::npos) << open.errors;
  EXPECT_FALSE(fs::exists(runtime_ / "pelsund"));
  // Nor through a link to such a directory.
  fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(runtime_, dir_ / "link");
  binary_ = client_.string();
  const Outcome linked = run({"Hauptstraße 1, 9490 Adorf", "/q"},
                             environment({"XDG_RUNTIME_DIR=" + (dir_ / "link").string()}));
  EXPECT_NE(linked.errors.find("cannot run"), std::string::npos) << linked.errors;
  EXPECT_FALSE(fs::exists(runtime_ / "pelsund"));
}

TEST_F(ServiceProgram, IsNotAskedByAClientOfAnotherBuild) {
  build(fixtures + "/two_villages.osm", index());
  startService();
  EXPECT_EQ(served({"Hauptstraße 1, 9490 Adorf", "/q"}).exitStatus, 0);
  // The service's file changed, as an upgrade changes it: the running service is another build,
  // so the call is not put to it, and one of the new build is started.
  fs::last_write_time(service_, fs::last_write_time(service_) + 1s);
  startService();
  EXPECT_EQ(sockets(), 2u);
  EXPECT_EQ(served({"Hauptstraße 1, 9490 Adorf", "/q"}).exitStatus, 0);
}

}  // namespace
}  // namespace pelsund
