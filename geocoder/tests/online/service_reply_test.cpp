// The three services' answers as pelsund reads them: the accuracy of each kind of result, which
// positions count, and which result is taken.
#include "online/service_reply.h"

#include <gtest/gtest.h>

#include "stand_in_server.h"

namespace pelsund {
namespace {

using testing::StandInPlace;

const StandInPlace berlin{52.5163, 13.3777, "DE"};

int accuracyOf(ServiceKind kind, const std::string& fields) {
  const std::vector<std::pair<StandInPlace, std::string>> places{{berlin, fields}};
  const std::string body = kind == ServiceKind::nominatim ? testing::nominatimBody(places)
                           : kind == ServiceKind::photon  ? testing::photonBody(places)
                                                          : testing::peliasBody(places);
  const Answer answer = chooseAnswer(readReply(kind, body), "");
  return answer.status == Status::found ? answer.accuracy : 0;
}

TEST(ServiceReply, MapsEachServicesKindOfResultToTheAccuracyScale) {
  const struct {
    ServiceKind kind;
    const char* fields;
    int accuracy;  // 0: the result is not taken
  } cases[] = {
      {ServiceKind::nominatim, R"({"addresstype":"house","place_rank":30})", 8},
      {ServiceKind::nominatim, R"({"addresstype":"place","place_rank":30})", 8},
      {ServiceKind::nominatim, R"({"addresstype":"road","place_rank":26})", 6},
      {ServiceKind::nominatim, R"({"addresstype":"postcode","place_rank":21})", 5},
      {ServiceKind::nominatim, R"({"addresstype":"village","place_rank":19})", 4},
      {ServiceKind::nominatim, R"({"addresstype":"suburb","place_rank":20})", 4},
      {ServiceKind::nominatim, R"({"addresstype":"city","place_rank":16})", 4},
      {ServiceKind::nominatim, R"({"addresstype":"county","place_rank":12})", 3},
      {ServiceKind::nominatim, R"({"addresstype":"state","place_rank":8})", 2},
      {ServiceKind::nominatim, R"({"addresstype":"country","place_rank":4})", 1},
      {ServiceKind::nominatim, R"({"addresstype":"unheard_of","place_rank":27})", 6},
      {ServiceKind::nominatim, R"({"addresstype":"unheard_of"})", 0},
      {ServiceKind::photon, R"({"type":"house","osm_key":"building","osm_value":"yes"})", 8},
      {ServiceKind::photon, R"({"type":"street","osm_key":"highway","osm_value":"residential"})",
       6},
      {ServiceKind::photon, R"({"type":"other","osm_key":"place","osm_value":"postcode"})", 5},
      {ServiceKind::photon, R"({"type":"city","osm_key":"place","osm_value":"town"})", 4},
      {ServiceKind::photon, R"({"type":"district","osm_key":"place","osm_value":"suburb"})", 4},
      {ServiceKind::photon,
       R"({"type":"county","osm_key":"boundary","osm_value":"administrative"})", 3},
      {ServiceKind::photon, R"({"type":"state","osm_key":"place","osm_value":"state"})", 2},
      {ServiceKind::photon, R"({"type":"country","osm_key":"place","osm_value":"country"})", 1},
      {ServiceKind::photon, R"({"type":"other","osm_key":"natural","osm_value":"peak"})", 0},
      {ServiceKind::pelias, R"({"layer":"venue","match_type":"exact"})", 9},
      {ServiceKind::pelias, R"({"layer":"address","match_type":"exact"})", 8},
      {ServiceKind::pelias, R"({"layer":"address","match_type":"interpolated"})", 7},
      {ServiceKind::pelias, R"({"layer":"street","match_type":"fallback"})", 6},
      {ServiceKind::pelias, R"({"layer":"postalcode"})", 5},
      {ServiceKind::pelias, R"({"layer":"locality","match_type":"fallback"})", 4},
      {ServiceKind::pelias, R"({"layer":"neighbourhood"})", 4},
      {ServiceKind::pelias, R"({"layer":"county"})", 3},
      {ServiceKind::pelias, R"({"layer":"region"})", 2},
      {ServiceKind::pelias, R"({"layer":"country"})", 1},
      {ServiceKind::pelias, R"({"layer":"ocean"})", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accuracyOf(c.kind, c.fields), c.accuracy) << serviceName(c.kind) << ' ' << c.fields;
  }
}

TEST(ServiceReply, TakesOnlyRealPositionsAndNeverAContradictedCountry) {
  const std::string house = R"("addresstype":"house","place_rank":30)";
  const auto place = [&](const std::string& lat, const std::string& lon,
                         const std::string& country = "de") {
    return "{" + house + R"(,"lat":)" + lat + R"(,"lon":)" + lon +
           R"(,"address":{"country_code":")" + country + R"("}})";
  };
  const struct {
    std::string body;
    std::string namedCountry;
    const char* answer;
  } cases[] = {
      {"[" + place(R"("52.5163")", R"("13.3777")") + "]", "", "200,8,52.516300,13.377700"},
      // What the old adapter took for 0,0: nothing, null, empty, a word, a decimal comma.
      {"[{" + house + "}]", "", "602,0,0,0"},
      {"[" + place("null", "null") + "]", "", "602,0,0,0"},
      {"[" + place(R"("")", R"("")") + "]", "", "602,0,0,0"},
      {"[" + place(R"("north")", R"("13.3")") + "]", "", "602,0,0,0"},
      {"[" + place(R"("52,5163")", R"("13,3777")") + "]", "", "602,0,0,0"},
      {"[" + place(R"("nan")", R"("13.3")") + "]", "", "602,0,0,0"},
      {"[" + place(R"("91.0")", R"("13.3")") + "]", "", "602,0,0,0"},
      {"[" + place(R"("52.5")", R"("-180.5")") + "]", "", "602,0,0,0"},
      // Zero given as numbers is the service's word.
      {"[" + place(R"("0.0")", R"("0.0")", "") + "]", "", "200,8,0.000000,0.000000"},
      // The best-ranked valid result is taken, and a country the address names is kept to.
      {"[" + place("null", "null") + "," + place(R"("48.1")", R"("11.5")") + "," +
           place(R"("47.3")", R"("8.5")", "ch") + "]",
       "", "200,8,48.100000,11.500000"},
      {"[" + place(R"("48.1")", R"("11.5")") + "," + place(R"("47.3")", R"("8.5")", "ch") + "]",
       {"CH"},
       "200,8,47.300000,8.500000"},
      {"[" + place(R"("48.1")", R"("11.5")") + "]", "AT", "602,0,0,0"},
      {"[]", "", "602,0,0,0"},
  };
  for (const auto& c : cases) {
    const std::string line =
        answerLine(chooseAnswer(readReply(ServiceKind::nominatim, c.body), c.namedCountry));
    EXPECT_EQ(line, std::string(c.answer) + "\r\n") << c.body;
  }
  // GeoJSON positions are numbers, longitude first.
  const Answer photon = chooseAnswer(readReply(ServiceKind::photon,
                                               R"({"type":"FeatureCollection","features":[
                  {"geometry":{"coordinates":["13.3","52.5"]},"properties":{"type":"house"}},
                  {"geometry":{"coordinates":[13.3]},"properties":{"type":"house"}},
                  {"geometry":{"coordinates":[13.3,52.5]},"properties":{"type":"house"}}]})"),
                                     "");
  EXPECT_EQ(answerLine(photon), "200,8,52.500000,13.300000\r\n");
}

TEST(ServiceReply, AnythingButTheServicesFormIsMalformed) {
  const struct {
    ServiceKind kind;
    const char* body;
  } cases[] = {
      {ServiceKind::nominatim, ""},
      {ServiceKind::nominatim, "[{\"lat\":"},
      {ServiceKind::nominatim, R"({"error":"Unable to geocode"})"},
      {ServiceKind::nominatim, "[1,2]"},
      {ServiceKind::photon, "[]"},
      {ServiceKind::photon, R"({"type":"FeatureCollection"})"},
      {ServiceKind::pelias, R"({"features":{}})"},
      {ServiceKind::pelias, "<html>Bad gateway</html>"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(readReply(c.kind, c.body), MalformedReply) << c.body;
  }
}

TEST(ServiceReply, SearchUrlsCarryTheSettingsEachServiceHas) {
  ServerSettings server;
  server.url = "https://geo.example.org/nominatim";
  server.email = "me@example.org";
  server.acceptLanguage = "de-CH,de;q=0.9";
  server.countryCodes = "de,at";
  server.limit = 3;
  server.apiKey = "k&y";
  const std::string address =
      "Stra\xC3\x9F"
      "e 1, M\xC3\xBCnchen";
  server.kind = ServiceKind::nominatim;
  EXPECT_EQ(searchUrl(server, address),
            "https://geo.example.org/nominatim/search?q=Stra%C3%9Fe%201%2C%20M%C3%BCnchen"
            "&format=jsonv2&addressdetails=1&limit=3&email=me%40example.org"
            "&accept-language=de-CH%2Cde%3Bq%3D0.9&countrycodes=de%2Cat");
  server.kind = ServiceKind::photon;
  EXPECT_EQ(searchUrl(server, "a b"),
            "https://geo.example.org/nominatim/api?q=a%20b&limit=3&lang=de");
  server.kind = ServiceKind::pelias;
  EXPECT_EQ(searchUrl(server, "a b"),
            "https://geo.example.org/nominatim/v1/search?text=a%20b&size=3&api_key=k%26y&lang=de"
            "&boundary.country=de%2Cat");
}

}  // namespace
}  // namespace pelsund
