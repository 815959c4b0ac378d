// The answers that servers really sent, replayed by the stand-in server to a server source:
// each recorded body (fixtures/answers, whose README names the source of each) with the
// address it answers, and the reading that a careful client gives it. Bodies shaped like a
// server in trouble go out as their .meta.json says: a status, headers, gzip, chunks, a byte
// order mark, cut short, a redirect, a sequence of answers.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "address/address_query.h"
#include "compressed_body.h"
#include "data_error.h"
#include "online/server_source.h"
#include "scratch_directory.h"
#include "stand_in_server.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using testing::ArrivedRequest;
using testing::StandInReply;
using testing::StandInServer;

const fs::path answers = fs::path(PELSUND_FIXTURES) / "answers";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One reply as `meta` describes it, its body `body` unless the meta has its own.
StandInReply replyOf(const nlohmann::json& meta, std::string body, const std::string& url) {
  StandInReply reply{meta.value("status", 200), meta.value("body", body)};
  if (meta.contains("body_file"))
    reply.body = fileText(answers / meta["body_file"].get<std::string>());
  if (meta.contains("content_type")) reply.contentType = meta["content_type"];
  if (meta.contains("headers")) {
    for (const auto& [name, value] : meta["headers"].items())
      reply.headers.emplace_back(name, value);
  }
  if (meta.value("bom", false)) reply.body = "\xEF\xBB\xBF" + reply.body;
  if (meta.contains("truncate")) reply.body.resize(meta["truncate"].get<std::size_t>());
  reply.chunked = meta.value("chunked", false);
  if (meta.value("gzip", false)) {
    reply.body = testing::compressedBody(reply.body, "gzip");
    reply.headers.emplace_back("Content-Encoding", "gzip");
    // A type the stand-in leaves as it is.
    reply.contentType = "application/json; charset=utf-8";
  }
  if (meta.contains("redirect")) {
    // The recorded target, on the stand-in's port: the same host, or another one.
    const std::string target = meta["redirect"];
    const std::string path = target.substr(target.rfind('/'));
    const std::string port = url.substr(url.rfind(':'));
    const std::string host = target.substr(7, target.find(':', 7) - 7);
    reply.headers.emplace_back("Location", "http://" + host + port + path);
  }
  return reply;
}

struct Replay {
  const char* body;  // in fixtures/answers
  ServiceKind kind;
  const char* address;
  const char* answer;  // the answer line, without its line end
};

// The answer line that a server source gives for `address` when the server sends `replay`.
std::string replayed(const Replay& replay) {
  const std::string name = replay.body;
  const fs::path file = answers / (name + ".json");
  const fs::path metaFile = answers / (name + ".meta.json");
  const std::string body = fs::exists(file) ? fileText(file) : fileText(answers / (name + ".html"));
  const nlohmann::json meta =
      fs::exists(metaFile) ? nlohmann::json::parse(fileText(metaFile)) : nlohmann::json::object();
  std::atomic<std::size_t> asked = 0;
  std::string url;
  StandInServer server([&](const ArrivedRequest& request) {
    // The target of a redirect, and the answers of a sequence in turn.
    if (request.path.find('/' + name) == 0)
      return StandInReply{200, fileText(answers / (request.path.substr(1) + ".json"))};
    if (meta.contains("seq")) {
      const std::size_t turn = std::min<std::size_t>(asked++, meta["seq"].size() - 1);
      return replyOf(meta["seq"][turn], body, url);
    }
    return replyOf(meta, body, url);
  });
  url = server.url();
  testing::ScratchDirectory scratch("real-answers");
  ServerSettings settings;
  settings.kind = replay.kind;
  settings.url = url;
  settings.rate = 1000;
  settings.http.totalTimeout = std::chrono::seconds(3);
  settings.http.firstRetryDelay = std::chrono::milliseconds(10);
  ServerSource source(settings, AnswerCacheOptions{(scratch.path() / "answers.db").string(), {}});
  std::ostringstream diagnostics;
  try {
    const auto finding = source.lookup(parseAddressQuery(replay.address), diagnostics);
    std::string line = answerLine(finding ? finding->answer : answerWithout(Status::unknown));
    return line.substr(0, line.size() - 2);
  } catch (const DataError&) {
    return "500";
  }
}

constexpr ServiceKind nominatim = ServiceKind::nominatim;
constexpr ServiceKind photon = ServiceKind::photon;
constexpr ServiceKind pelias = ServiceKind::pelias;

TEST(RealAnswers, EveryRecordedBodyIsReadAsACarefulClientReadsIt) {
  const Replay cases[] = {
      // Pelias: geocode.earth (E01, E03, E04, E06, E08, E09), openrouteservice (E02, E05, E07)
      // and the 2016 Mapzen service (E10, E11), asked what they were asked.
      {"E01", pelias, "10 Downing St, London, UK", "200,8,51.503335,-0.127611"},
      {"E02", pelias, "10 Downing St, London, UK", "200,8,51.503335,-0.127611"},
      {"E03", pelias, "242 Acklam Road, London, United Kingdom", "200,8,51.521315,-0.202887"},
      {"E04", pelias,
       "Kalbacher Hauptstra\xC3\x9F"
       "e 10, 60437 Frankfurt, Germany",
       "200,8,50.189044,8.636575"},
      // Number 10a ranked before 10: the one asked is taken.
      {"E05", pelias,
       "Kalbacher Hauptstra\xC3\x9F"
       "e 10, 60437 Frankfurt, Germany",
       "200,8,50.189046,8.636610"},
      {"E06", pelias, "Hanover", "200,4,52.379952,9.787455"},
      {"E07", pelias, "Hanover", "200,4,52.379952,9.787455"},
      // A station asked by its name alone is a place of the town's level at best.
      {"E08", pelias, "dworzec centralny", "200,4,52.228880,21.004029"},
      {"E09", pelias, "jsajhgsdkfjhsfkjhaldkadjaslgldasd", "602,0,0,0"},
      // The venue of that name, not the "Center" ranked first.
      {"E10", pelias, "\"Madison Square Garden, New York, NY 10001, United States\"",
       "200,9,40.750497,-73.993392"},
      {"E11", pelias, "\"Madison Square Garden, New York, NY 10001, United States\"", "602,0,0,0"},
      // The same bodies asked with another country: the parish of Jamaica, or nothing.
      {"E12", pelias, "Hanover, Jamaica", "200,2,18.401137,-78.107687"},
      {"E13", pelias,
       "Kalbacher Hauptstra\xC3\x9F"
       "e 10, 60437 Frankfurt, Schweiz",
       "602,0,0,0"},
      {"E14", pelias, "Hanover, Jamaika", "200,2,18.401137,-78.107687"},
      {"E15", pelias, "Hanover, Kanada", "602,0,0,0"},
      // Nominatim jsonv2 of 2018 to 2023, the rank a number or a string.
      {"N01", nominatim, "palais royal", "200,4,50.841992,4.361989"},
      {"N02", nominatim, "palais royal", "200,4,50.841991,4.361990"},
      {"N03", nominatim,
       "Jana Paw\xC5\x82"
       "a Woronicza 17, Warszawa",
       "200,8,52.188724,21.011207"},
      {"N04", nominatim,
       "Jana Paw\xC5\x82"
       "a Woronicza 17, Warszawa",
       "200,8,52.188714,21.011176"},
      {"N05", nominatim, "Woronicza, Warszawa", "200,4,52.188101,20.988546"},
      {"N06", nominatim, "Platz der Deutschen Einheit 1, Hamburg", "200,8,53.541292,9.984206"},
      // A postcode without addresstype is at postcode level.
      {"N07", nominatim, "Beverly Hills, CA 90210", "200,5,34.095083,-118.399322"},
      // A stream in Antarctica names no country: no answer for a country asked.
      {"N08", nominatim, "Italia", "602,0,0,0"},
      {"N09", nominatim, "Italia", "200,1,42.638426,12.674297"},
      {"N10", nominatim, "10 Downing St, London, UK", "200,8,51.503440,-0.127708"},
      {"N11", nominatim, "10 Downing St, London, UK", "200,8,51.503440,-0.127708"},
      {"N12", nominatim, "35 avenue jean de bologne 1020 bruxelles", "200,8,50.896344,4.360598"},
      {"N13", nominatim, "Nirgendwo 1, Irgendwo", "602,0,0,0"},
      // Errors and pages in place of an answer.
      {"N14", nominatim, "10 Downing St, London, UK", "500"},
      {"N15", nominatim, "10 Downing St, London, UK", "500"},
      // The "json" form of 2012 and 2017, of Nominatim and LocationIQ.
      {"N16", nominatim, "Madison Square Garden, New York, NY", "200,8,40.750493,-73.993466"},
      {"N17", nominatim, "Cologne Cathedral, Cologne, Germany", "200,8,50.941344,6.958121"},
      {"N18", nominatim, "Nirgendwo 1, Irgendwo", "602,0,0,0"},
      {"N19", nominatim, "10 Downing St, London, UK", "500"},
      {"N20", nominatim, "Ottawa, Ontario", "200,4,45.421106,-75.690308"},
      {"N21", nominatim, "Ottawa, Ontario", "200,4,45.421106,-75.690308"},
      {"N22", nominatim, "Ottawa, Ontario", "500"},
      {"N23", nominatim, "10 Downing Street, London, Royaume-Uni", "200,8,51.503440,-0.127708"},
      // Photon from 2018 to 2025, before and after "type" and "countrycode".
      {"P01", photon, "10 avenue Gambetta, Paris, France", "200,8,48.863193,2.389089"},
      {"P02", photon, "Sherlock Holmes Museum, 221B Baker St, London, England",
       "200,8,51.523763,-0.158474"},
      // 8-10 Great George Street ranked first: the house asked is second.
      {"P03", photon, "10 Downing St, London, UK", "200,8,51.503440,-0.127708"},
      // No type: the attraction with its number and street is the address.
      {"P04", photon, "10 Downing St, London, UK", "200,8,51.503440,-0.127708"},
      {"P05", photon, "35 avenue jean de bologne 1020 bruxelles", "200,8,50.896344,4.360598"},
      {"P06", photon, "Constitution Avenue NW, Washington", "200,6,38.892098,-77.041882"},
      {"P07", photon, "Pre\xC5\xA1ov", "200,4,49.000007,21.239212"},
      {"P08", photon, "Berlin", "200,4,52.510885,13.398937"},
      {"P09", photon, "Paris, Texas", "200,4,33.661796,-95.555513"},
      {"P10", photon, "Paris", "200,4,48.858890,2.320041"},
      {"P11", photon, "Pre\xC5\xA1ov", "200,4,49.000007,21.239212"},
      {"P12", photon, "Nirgendwo 1, Irgendwo", "602,0,0,0"},
      // A stadium and an attraction without type, with their numbers and streets.
      {"P13", photon, "Madison Square Garden, New York, NY 10001", "200,8,40.750525,-73.993550"},
      {"P14", photon, "4 Pennsylvania Plaza, New York, NY 10121", "200,8,40.750499,-73.993508"},
      {"P15", photon, "Nirgendwo 1, Irgendwo", "602,0,0,0"},
      {"P16", photon, "10 Downing St, London, UK", "500"},
      {"P17", photon, "H Street NW, Washington", "200,6,38.900225,-77.037219"},
      // No countrycode, but "United Kingdom": no answer for Germany.
      {"P18", photon, "10 Downing St, London, Deutschland", "602,0,0,0"},
  };
  for (const Replay& c : cases) EXPECT_EQ(replayed(c), c.answer) << c.body << ": " << c.address;
}

TEST(RealAnswers, AServerInTroubleIsAFailureAndNeverAnAnswer) {
  const char* downing = "10 Downing St, London, UK";
  const char* gambetta = "10 avenue Gambetta, Paris, France";
  const Replay cases[] = {
      {"T01", nominatim, downing, "500"},                        // a web server's welcome page
      {"T02", nominatim, downing, "500"},                        // an error block, status 400
      {"T03", nominatim, downing, "500"},                        // the same with status 200
      {"T04", pelias, downing, "500"},                           // Pelias's errors, status 400
      {"T05", pelias, downing, "500"},                           // the same with status 200
      {"T06", nominatim, downing, "500"},                        // 429 at every attempt
      {"T07", nominatim, downing, "200,8,51.503440,-0.127708"},  // 429, then the answer
      {"T08", nominatim, downing, "500"},                        // 503 at every attempt
      {"T09", photon, gambetta, "200,8,48.863193,2.389089"},     // 503, then the answer
      {"T10", nominatim, downing, "500"},  // a redirect to another host, not followed
      {"T11", nominatim, downing, "200,8,51.503440,-0.127708"},  // one to the same host
      {"T12", nominatim, downing, "200,8,51.503440,-0.127708"},  // gzip
      {"T13", photon, gambetta, "200,8,48.863193,2.389089"},     // chunked
      {"T14", pelias, downing, "200,8,51.503335,-0.127611"},     // chunked and gzip
      {"T15", nominatim, downing, "200,8,51.503440,-0.127708"},  // a byte order mark
      // The position of a house in Paris near Greenwich: nothing in it can be checked.
      {"T16", photon, gambetta, "200,8,51.477900,-0.000500"},
      {"T17", pelias, downing, "200,8,51.503335,-0.127611"},  // numbers with exponents
      {"T18", nominatim, downing, "500"},                     // a position string with an exponent
      {"T19", nominatim, downing, "500"},                     // decimal commas
      {"T20", photon, gambetta, "500"},                       // coordinates as strings
      {"T24", nominatim, downing, "500"},                     // cut short
      {"T25", nominatim, downing, "200,8,51.503440,-0.127708"},  // sent as text/html
      {"T26", nominatim, downing, "500"},                        // empty
      {"T27", nominatim, downing, "500"},                        // null
      {"T28", nominatim, downing, "602,0,0,0"},                  // no place
      {"T29", nominatim, downing, "500"},  // 429 with a Retry-After of two hours
      {"T30", nominatim, downing, "500"},  // an error page with status 200
      {"T31", nominatim, downing, "500"},  // 502 from the proxy
  };
  for (const Replay& c : cases) EXPECT_EQ(replayed(c), c.answer) << c.body;
}

}  // namespace
}  // namespace pelsund
