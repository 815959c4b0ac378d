// Server results checked against the address asked: the accuracy is the level at which a result
// agrees with it, and of several results the one that agrees best is taken.
#include "online/address_check.h"

#include <gtest/gtest.h>

#include "online/services.h"

namespace pelsund {
namespace {

// A Photon feature at `lon`, `lat` with `properties` (JSON members without braces).
std::string feature(const char* lon, const char* lat, const std::string& properties) {
  return std::string(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[)") + lon +
         "," + lat + R"(]},"properties":{)" + properties + "}}";
}

std::string collection(const std::vector<std::string>& features) {
  std::string body = R"({"type":"FeatureCollection","features":[)";
  for (const std::string& f : features) body += (&f == &features.front() ? "" : ",") + f;
  return body + "]}";
}

std::string answerFor(const std::string& body, const std::string& address) {
  return answerLine(
      chooseAnswer(readReply(ServiceKind::photon, body), askedAddress(parseAddressQuery(address))));
}

TEST(AddressCheck, TheAccuracyIsTheLevelAtWhichTheResultAgrees) {
  const std::string house = collection(
      {feature("2.3890894", "48.8631927",
               R"("osm_key":"place","osm_value":"house","type":"house","housenumber":"10",)"
               R"("street":"Avenue Gambetta","postcode":"75020","city":"Paris","country":"France",)"
               R"("countrycode":"FR","locality":"Quartier Saint-Fargeau")")});
  const std::string at = ",48.863193,2.389089\r\n";
  const struct {
    const char* address;
    const char* answer;  // before the position; "602" for none
  } cases[] = {
      {"10 avenue Gambetta, Paris, France", "200,8"},
      {"Avenue Gambetta 10, 75020 Paris", "200,8"},
      {"10 avenue Gambeta, Paris", "200,8"},
      // The town decides where it and the postcode disagree, as in the index.
      {"10 avenue Gambetta, 75011 Paris", "200,8"},
      {"10a avenue Gambetta, Paris", "200,7"},
      {"12 avenue Gambetta, Paris", "200,6"},
      {"avenue Gambetta, Paris", "200,6"},
      // Another street: the postcode or the town is all that agrees.
      {"10 rue de Rivoli, 75020 Paris", "200,5"},
      {"10 rue de Rivoli, Paris", "200,4"},
      {"75020 Paris", "200,5"},
      {"Paris, France", "200,4"},
      {"France", "200,1"},
      // Another town, postcode or country.
      {"10 avenue Gambetta, Lyon", "602"},
      {"10 avenue Gambetta, 69003", "602"},
      {"10 avenue Gambetta, Paris, Deutschland", "602"},
      {"10 avenue Gambetta, D-10117 Paris", "602"},
  };
  for (const auto& c : cases) {
    const std::string expected =
        std::string(c.answer) == "602" ? "602,0,0,0\r\n" : std::string(c.answer) + at;
    EXPECT_EQ(answerFor(house, c.address), expected) << c.address;
  }
}

TEST(AddressCheck, TakesTheResultThatAgreesBestAndRefusesOneWithoutCountry) {
  const std::string london = R"("city":"London","countrycode":"GB","type":"house")";
  const std::string greatGeorge =
      feature("-0.1285993", "51.5010484",
              R"("osm_key":"office","osm_value":"company","housenumber":"8–10",)"
              R"("street":"Great George Street",)" +
                  london);
  const std::string downing =
      feature("-0.1277082", "51.5034402",
              R"("osm_key":"tourism","osm_value":"attraction","housenumber":"10",)"
              R"("street":"Downing Street",)" +
                  london);
  const std::string stream = feature("-58.5155525", "-62.17462",
                                     R"("osm_key":"waterway","osm_value":"river",)"
                                     R"("name":"Italia","type":"locality")");
  const struct {
    std::vector<std::string> features;
    const char* address;
    const char* answer;
  } cases[] = {
      {{greatGeorge, downing}, "10 Downing St, London", "200,8,51.503440,-0.127708\r\n"},
      {{downing, greatGeorge}, "10 Great George Street, London", "200,7,51.501048,-0.128599\r\n"},
      {{greatGeorge}, "10 Downing St, London", "200,4,51.501048,-0.128599\r\n"},
      {{greatGeorge}, "10 Downing St, Westminster", "602,0,0,0\r\n"},
      // No country at all, where one is asked.
      {{stream}, "Italia", "602,0,0,0\r\n"},
      {{stream}, "Italia, Deutschland", "602,0,0,0\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answerFor(collection(c.features), c.address), c.answer) << c.address;
  }
}

}  // namespace
}  // namespace pelsund
