// The chain that a configuration file describes.
#include "chain/configured_chain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "online/server_source.h"
#include "scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

class ConfiguredChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "home" / ".config" / "pelsund");
    variables_ = {{"HOME", (dir_ / "home").string()}};
  }

  ConfiguredChain chain() {
    current_ = this;
    return configuredChain([](const char* name) -> const char* {
      const auto value = current_->variables_.find(name);
      return value != current_->variables_.end() ? value->second.c_str() : nullptr;
    });
  }

  testing::ScratchDirectory scratch_{"config"};
  const fs::path& dir_ = scratch_.path();
  std::map<std::string, std::string> variables_;
  static inline ConfiguredChainTest* current_ = nullptr;
};

TEST_F(ConfiguredChainTest, SourcesComeInFileOrderWithTheirPlaceInIt) {
  std::ofstream(dir_ / "home" / "pelsund.tsv") << "";
  std::ofstream(dir_ / "home" / ".config" / "pelsund" / "near.tsv") << "";
  const std::string config = (dir_ / "home" / ".config" / "pelsund" / "pelsund.conf").string();
  std::ofstream(config) << "# mine first\n"
                           "[source mine]\nkind = gazetteer\npath = ~/pelsund.tsv\n"
                           "\n[cache]\nfound_days = 30\n"
                           "[source near]\n  kind=gazetteer \npath = near.tsv\n"
                           "[source public]\nkind = nominatim\n"
                           "url = https://nominatim.openstreetmap.org/\nrate = 4\n"
                           "min_accuracy = 6\n"
                           "[source towns]\nkind = towns\n";
  const ConfiguredChain configured = chain();
  EXPECT_TRUE(configured.fromFile);
  EXPECT_EQ(configured.config.origin, "~/.config");
  ASSERT_EQ(configured.sources.size(), 4u);
  EXPECT_EQ(configured.sources[0].settings.at("path"), (dir_ / "home" / "pelsund.tsv").string());
  EXPECT_EQ(configured.sources[1].settings.at("path"),
            (dir_ / "home" / ".config" / "pelsund" / "near.tsv").string());
  EXPECT_EQ(configured.origins[2], config + ":11");
  EXPECT_EQ(configured.sources[2].minAccuracy, 6);
  EXPECT_EQ(configured.sources[3].settings.at("library"), "libgeonames.so.0");
  EXPECT_EQ(configured.expiry.found, std::chrono::days(30));
  EXPECT_EQ(configured.expiry.notFound, std::chrono::days(14));
  EXPECT_EQ(configured.cachePath, (dir_ / "home" / ".cache" / "pelsund" / "answers.db").string());
  // The public server is asked once a second at most, whatever the file says.
  const ServerSettings server =
      readServerSettings(configured.sources[2].kind, configured.sources[2].settings);
  EXPECT_EQ(allowedRate(server), 1);
  EXPECT_EQ(server.url, "https://nominatim.openstreetmap.org");

  // $PELSUND_CONFIG comes first; without any file the default chain is in force.
  variables_["PELSUND_CONFIG"] = (dir_ / "other.conf").string();
  std::ofstream(dir_ / "other.conf") << "[source t]\nkind = towns\n";
  EXPECT_EQ(chain().sources.size(), 1u);
  variables_.erase("PELSUND_CONFIG");
  fs::remove(config);
  const ConfiguredChain fallback = chain();
  EXPECT_FALSE(fallback.fromFile);
  EXPECT_EQ(fallback.sources.front().kind, "gazetteer");
  EXPECT_EQ(fallback.sources.back().kind, "towns");
}

// Each rule of a [source] section, refused at the line at fault.
TEST_F(ConfiguredChainTest, RefusesAWrongSourceSectionAtItsLine) {
  const std::string config = (dir_ / "home" / ".config" / "pelsund" / "pelsund.conf").string();
  const struct {
    const char* text;
    const char* error;  // after "FILE:"
  } cases[] = {
      {"[source]\nkind = towns\n", "1: a [source] section needs a name"},
      {"[source s]\npath = x\n", "1: source s has no kind"},
      {"[source s]\n\nkind = tows\n", "3: unknown kind \"tows\" (known: gazetteer, index, towns, "},
      {"[source s]\nkind = towns\nurl = http://h\n", "3: a towns source takes no url"},
      {"[source s]\nkind = index\n", "1: a index source needs a path"},
      {"[source s]\nkind = index\npath = missing.db\n", "3: cannot read "},
      {"[source s]\nkind = photon\n", "1: source s: a photon source needs a url"},
      {"[source s]\nkind = photon\nurl = http://h\naccept-language = de\x1b[2J\n",
       "4: source s: accept-language holds a control character"},
  };
  for (const auto& c : cases) {
    std::ofstream(config) << c.text;
    try {
      chain();
      ADD_FAILURE() << c.text << " was taken";
    } catch (const DataError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(config + ":" + c.error, 0), 0u) << error.what();
    }
  }
}

TEST_F(ConfiguredChainTest, RefusesAbsurdNumbersAtTheirLine) {
  const std::string config = (dir_ / "home" / ".config" / "pelsund" / "pelsund.conf").string();
  const struct {
    const char* setting;
    const char* error;  // after "FILE:3: "
  } cases[] = {
      {"timeout = 100000000000000000000000",
       "source s: timeout must be a number from 0.001 to 3600, not \"100000000000000000000000\""},
      {"connect_timeout = 0", "source s: connect_timeout must be a number from 0.001 to 3600"},
      {"rate = 0.00000000001", "source s: rate must be a number from 0.0001 to 10000"},
      {"rate = nan", "source s: rate must be a number from 0.0001 to 10000"},
      {"limit = 99999999999999999999", "source s: limit must be a whole number from 1 to 50"},
      {"min_accuracy = 10", "min_accuracy must be a whole number from 1 to 9, not \"10\""},
  };
  for (const auto& c : cases) {
    std::ofstream(config) << "[source s]\nkind = photon\n" << c.setting << "\nurl = http://h\n";
    try {
      chain();
      ADD_FAILURE() << c.setting << " was taken";
    } catch (const DataError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(config + ":3: " + c.error, 0), 0u) << error.what();
    }
  }
  for (const char* days : {"found_days = inf", "not_found_days = 1e300", "found_days = 0"}) {
    std::ofstream(config) << "[cache]\n" << days << "\n[source t]\nkind = towns\n";
    EXPECT_THROW(chain(), DataError) << days;
  }
}

}  // namespace
}  // namespace pelsund
