// The three services' answers as pelsund reads them: the accuracy of each kind of result, which
// positions count, and what is malformed.
#include "online/service_reply.h"

#include <gtest/gtest.h>

#include "online/address_check.h"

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
  return readReply(kind, body).at(0).accuracy;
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
      {ServiceKind::nominatim, R"({"place_rank":"30"})", 8},
      {ServiceKind::nominatim, R"({"place_rank":"16"})", 4},
      {ServiceKind::nominatim,
       R"({"addresstype":"place","place_rank":30,"category":"place","type":"house",)"
       R"("osm_type":"way"})",
       7},
      {ServiceKind::nominatim,
       R"({"place_rank":"30","class":"place","type":"house","osm_type":"way"})", 7},
      {ServiceKind::nominatim,
       R"({"addresstype":"place","place_rank":30,"category":"place","type":"house",)"
       R"("osm_type":"node"})",
       8},
      // The "json" form of servers that ignore format=jsonv2: the tag and the address only.
      {ServiceKind::nominatim, R"({"class":"leisure","type":"stadium"})", 8},
      {ServiceKind::nominatim, R"({"class":"amenity","type":"place_of_worship"})", 8},
      {ServiceKind::nominatim, R"({"class":"place","type":"city"})", 4},
      {ServiceKind::nominatim, R"({"class":"place","type":"hamlet"})", 4},
      {ServiceKind::nominatim, R"({"class":"highway","type":"residential"})", 6},
      {ServiceKind::nominatim, R"({"class":"waterway","type":"stream"})", 4},
      {ServiceKind::nominatim, R"({"class":"boundary","type":"administrative"})", 0},
      {ServiceKind::nominatim, R"({"class":"place","type":"postcode"})", 5},
      // A postcode has the rank of the area it covers.
      {ServiceKind::nominatim, R"({"place_rank":21,"category":"place","type":"postcode"})", 5},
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
      {ServiceKind::photon, R"({"type":"house","osm_key":"place","osm_value":"house_number"})", 7},
      // Before Photon 0.3.3 there was no type.
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"house"})", 8},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"house_number"})", 7},
      {ServiceKind::photon, R"({"osm_key":"boundary","osm_value":"postal_code"})", 5},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"village"})", 4},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"town"})", 4},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"city"})", 4},
      {ServiceKind::photon, R"({"osm_key":"highway","osm_value":"primary"})", 6},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"islet"})", 0},
      // Without a type, the one Photon gives by the tag's address rank.
      {ServiceKind::photon, R"({"osm_key":"tourism","osm_value":"attraction"})", 8},
      {ServiceKind::photon, R"({"osm_key":"highway","osm_value":"footway"})", 6},
      {ServiceKind::photon, R"({"osm_key":"landuse","osm_value":"residential"})", 4},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"suburb"})", 4},
      {ServiceKind::photon, R"({"osm_key":"place","osm_value":"county"})", 3},
      {ServiceKind::photon, R"({"osm_key":"waterway","osm_value":"river"})", 0},
      {ServiceKind::photon, R"({"osm_key":"natural","osm_value":"peak"})", 0},
      // A house number and a street make an address, whatever the tag.
      {ServiceKind::photon,
       R"({"osm_key":"leisure","osm_value":"stadium","housenumber":"4","street":"Penn Plaza"})", 8},
      {ServiceKind::photon,
       R"({"type":"other","osm_key":"natural","osm_value":"tree","housenumber":"4",)"
       R"("street":"Penn Plaza"})",
       8},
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

// A place of Nominatim's form at `lat`, `lon` (JSON texts) in `country`.
std::string nominatimPlace(const std::string& lat, const std::string& lon,
                           const std::string& country = "de") {
  return R"({"addresstype":"house","place_rank":30,"lat":)" + lat + R"(,"lon":)" + lon +
         R"(,"address":{"country_code":")" + country + R"("}})";
}

// Answers in the forms that the services' own documents show, across their versions; the
// bodies are shortened to what pelsund reads and what lies beside it.
TEST(ServiceReply, ReadsRealServersAnswersAcrossTheirVersions) {
  const struct {
    ServiceKind kind;
    const char* what;
    const char* body;
    const char* address;
    const char* answer;
  } cases[] = {
      {ServiceKind::nominatim, "4.x jsonv2, a house",
       R"([{"place_id":2345,"licence":"ODbL","osm_type":"node","osm_id":67,)"
       R"("lat":"47.1410019","lon":"9.5209154","category":"building","type":"yes",)"
       R"("place_rank":30,"importance":0.00001,"addresstype":"building","name":"",)"
       R"("display_name":"12, Städtle, Vaduz","address":{"house_number":"12",)"
       R"("road":"Städtle","town":"Vaduz","country":"Liechtenstein","country_code":"li"},)"
       R"("boundingbox":["47.14","47.15","9.52","9.53"]}])",
       "St\xC3\xA4"
       "dtle 12, Vaduz, Liechtenstein",
       "200,8,47.141002,9.520915"},
      {ServiceKind::nominatim,
       "3.x jsonv2 without addresstype, the rank a string; a road in the town",
       R"([{"place_id":"412760","osm_type":"way","osm_id":"601883997",)"
       R"("lat":"20.9819550153573","lon":"105.710451278915","place_rank":"26",)"
       R"("category":"highway","type":"residential","importance":"0.1",)"
       R"("display_name":"Hoài Đức, Hà Nội, Việt Nam",)"
       R"("address":{"town":"Hoài Đức","country":"Việt Nam","country_code":"vn"}}])",
       "Ho\xC3\xA0i \xC4\x90\xE1\xBB\xA9"
       "c",
       "200,4,20.981955,105.710451"},
      {ServiceKind::nominatim, "jsonv2 of an interpolation line",
       R"([{"place_id":99,"osm_type":"way","osm_id":123,"lat":"47.16","lon":"9.51",)"
       R"("category":"place","type":"house","place_rank":30,"addresstype":"place",)"
       R"("address":{"house_number":"7","road":"Landstrasse","country_code":"li"}}])",
       "Landstrasse 7, Vaduz", "200,7,47.160000,9.510000"},
      {ServiceKind::photon, "api-v1.md: no type, a city first",
       R"({"features":[{"properties":{"name":"Berlin","state":"Berlin","country":"Germany",)"
       R"("countrycode":"DE","osm_key":"place","osm_value":"city","osm_type":"N",)"
       R"("osm_id":240109189},"type":"Feature","geometry":{"type":"Point",)"
       R"("coordinates":[13.3888599,52.5170365]}},{"properties":{"name":"Stadium",)"
       R"("osm_key":"leisure","osm_value":"stadium","countrycode":"DE"},"type":"Feature",)"
       R"("geometry":{"type":"Point","coordinates":[13.2395,52.5146]}}]})",
       "Berlin, Deutschland", "200,4,52.517037,13.388860"},
      {ServiceKind::photon, "0.3: a house with its type",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":)"
       R"({"type":"Point","coordinates":[9.5209154,47.1410019]},"properties":)"
       R"({"osm_id":67,"osm_type":"N","osm_key":"building","osm_value":"yes","type":"house",)"
       R"("housenumber":"12","street":"Städtle","city":"Vaduz","countrycode":"LI"}}]})",
       "St\xC3\xA4"
       "dtle 12, 9490 Vaduz",
       "200,8,47.141002,9.520915"},
      {ServiceKind::photon, "an interpolated house number",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":)"
       R"({"type":"Point","coordinates":[9.51,47.16]},"properties":{"osm_key":"place",)"
       R"("osm_value":"house_number","type":"house","housenumber":"7",)"
       R"("street":"Landstrasse","city":"Vaduz","countrycode":"LI"}}]})",
       "Landstrasse 7, Vaduz", "200,7,47.160000,9.510000"},
      {ServiceKind::photon, "before 0.3.3: a postcode boundary",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":)"
       R"({"type":"Point","coordinates":[9.52,47.14]},"properties":{"osm_key":"boundary",)"
       R"("osm_value":"postal_code","name":"9490","country":"Liechtenstein"}}]})",
       "9490 Vaduz", "200,5,47.140000,9.520000"},
      {ServiceKind::pelias, "response.md: the country only as country_a",
       R"({"geocoding":{},"type":"FeatureCollection","features":[{"type":"Feature",)"
       R"("properties":{"gid":"osm:address:1","layer":"address","source":"osm",)"
       R"("name":"30 West 26th Street","housenumber":"30","street":"West 26th Street",)"
       R"("country_a":"USA","country":"United States","region_a":"NY",)"
       R"("locality":"New York","confidence":0.96},"geometry":{"type":"Point",)"
       R"("coordinates":[-73.990342,40.744243]}}],"bbox":[-73.99,40.74,-73.99,40.74]})",
       "30 West 26th Street, New York, Kanada", "602,0,0,0"},
      {ServiceKind::pelias, "response.md, the country named",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
       R"({"layer":"address","housenumber":"30","street":"West 26th Street",)"
       R"("locality":"New York","country_a":"USA"},"geometry":{"type":"Point",)"
       R"("coordinates":[-73.990342,40.744243]}}]})",
       "30 W 26th St, New York, USA", "200,8,40.744243,-73.990342"},
      {ServiceKind::pelias, "a dependency",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
       R"({"layer":"locality","match_type":"fallback","name":"San Juan","dependency_a":"PRI",)"
       R"("country_a":"USA"},"geometry":{"type":"Point","coordinates":[-66.1,18.4]}}]})",
       "San Juan, United States", "602,0,0,0"},
      {ServiceKind::pelias, "since 2021: country_code, an interpolated address",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
       R"({"layer":"address","match_type":"interpolated","housenumber":"31",)"
       R"("street":"West 26th Street","locality":"New York","country_code":"US",)"
       R"("country_a":"USA"},"geometry":{"type":"Point","coordinates":[-73.99,40.74]}}]})",
       "31 West 26th Street, New York, USA", "200,7,40.740000,-73.990000"},
  };
  for (const auto& c : cases) {
    const AskedAddress asked = askedAddress(parseAddressQuery(c.address));
    const std::string line = answerLine(chooseAnswer(readReply(c.kind, c.body), asked));
    EXPECT_EQ(line, std::string(c.answer) + "\r\n") << serviceName(c.kind) << ' ' << c.what;
  }
}

TEST(ServiceReply, AnythingButTheServicesFormIsMalformed) {
  const auto place = [](const std::string& lat, const std::string& lon) {
    return "[" + nominatimPlace(lat, lon) + "]";
  };
  const auto feature = [](const std::string& geometry) {
    return R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":)" + geometry +
           R"(,"properties":{"type":"house"}}]})";
  };
  const struct {
    ServiceKind kind;
    std::string body;
  } cases[] = {
      // A position that is missing, of another type, no decimal number or out of range.
      {ServiceKind::nominatim, R"([{"addresstype":"house","place_rank":30}])"},
      {ServiceKind::nominatim, place("52.5163", "13.3777")},
      {ServiceKind::nominatim, place("null", "null")},
      {ServiceKind::nominatim, place(R"(["52.5"])", R"(["13.3"])")},
      {ServiceKind::nominatim, place(R"("")", R"("")")},
      {ServiceKind::nominatim, place(R"("north")", R"("13.3")")},
      {ServiceKind::nominatim, place(R"("52,5163")", R"("13,3777")")},
      {ServiceKind::nominatim, place(R"("nan")", R"("13.3")")},
      {ServiceKind::nominatim, place(R"("91.0")", R"("13.3")")},
      {ServiceKind::nominatim, place(R"("52.5")", R"("-180.5")")},
      // A place of no kind that can be mapped.
      {ServiceKind::nominatim, R"([{"lat":"52.5","lon":"13.3","addresstype":"unheard_of"}])"},
      {ServiceKind::nominatim, R"([{"lat":"52.5","lon":"13.3","place_rank":"thirty"}])"},
      {ServiceKind::nominatim, R"([{"lat":"52.5","lon":"13.3","place_rank":99}])"},
      {ServiceKind::photon, feature(R"({"coordinates":["13.3","52.5"]})")},
      {ServiceKind::photon, feature(R"({"coordinates":[13.3]})")},
      {ServiceKind::photon, feature(R"({"coordinates":[13.3,null]})")},
      {ServiceKind::photon, feature(R"({"coordinates":[13.3,95.0]})")},
      {ServiceKind::pelias, feature("null")},
      {ServiceKind::photon, R"({"features":[{"geometry":{"coordinates":[13.3,52.5]}}]})"},
      {ServiceKind::nominatim, ""},
      {ServiceKind::nominatim, "[{\"lat\":"},
      {ServiceKind::nominatim, R"({"error":"Unable to geocode"})"},
      {ServiceKind::nominatim, "[1,2]"},
      {ServiceKind::photon, "[]"},
      {ServiceKind::photon, R"({"type":"FeatureCollection"})"},
      {ServiceKind::pelias, R"({"features":{}})"},
      {ServiceKind::pelias, "<html>Bad gateway</html>"},
      // Parts of another JSON type than the form has them.
      {ServiceKind::nominatim,
       R"([{"lat":"52.5","lon":"13.3","addresstype":["house"],"place_rank":30}])"},
      {ServiceKind::nominatim,
       R"([{"lat":"52.5","lon":"13.3","addresstype":"house","address":"Unter den Linden 1"}])"},
      // An error, whatever the status it came with.
      {ServiceKind::pelias,
       R"({"geocoding":{"errors":["invalid param 'text'"]},"type":"FeatureCollection",)"
       R"("features":[]})"},
      {ServiceKind::pelias, R"({"geocoding":{"errors":"down"},"features":[]})"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(readReply(c.kind, c.body), MalformedReply) << serviceName(c.kind) << c.body;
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
  EXPECT_TRUE(searchHeaders(server).empty());
  // Photon gets the language as the header, from which it falls back quietly.
  server.kind = ServiceKind::photon;
  EXPECT_EQ(searchUrl(server, "a b"),
            "https://geo.example.org/nominatim/api?q=a%20b&limit=3&countrycode=DE"
            "&countrycode=AT");
  EXPECT_EQ(searchHeaders(server), std::vector<std::string>{"Accept-Language: de-CH,de;q=0.9"});
  server.kind = ServiceKind::pelias;
  EXPECT_EQ(searchUrl(server, "a b"),
            "https://geo.example.org/nominatim/v1/search?text=a%20b&size=3&api_key=k%26y&lang=de"
            "&boundary.country=de%2Cat");
}

}  // namespace
}  // namespace pelsund
