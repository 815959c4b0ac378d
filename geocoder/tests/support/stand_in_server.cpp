#include "stand_in_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "address/address_query.h"

namespace pelsund::testing {

std::string ArrivedRequest::parameter(const std::string& name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return value;
  }
  return {};
}

struct StandInServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  ReplyScript script;
  std::vector<ArrivedRequest> requests;
};

StandInServer::StandInServer(ReplyScript script) : impl_(std::make_unique<Impl>()) {
  impl_->script = std::move(script);
  impl_->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    ArrivedRequest arrived{std::chrono::steady_clock::now(),
                           request.path,
                           {},
                           request.get_header_value("User-Agent"),
                           request.get_header_value("Accept-Language"),
                           request.get_header_value("Authorization")};
    for (const auto& [key, value] : request.params) arrived.parameters.emplace_back(key, value);
    ReplyScript script;
    {
      const std::lock_guard lock(impl_->mutex);
      impl_->requests.push_back(arrived);
      script = impl_->script;
    }
    const StandInReply reply = script(arrived);
    std::this_thread::sleep_for(reply.delay);
    response.status = reply.status;
    if (!reply.retryAfterText.empty()) {
      response.set_header("Retry-After", reply.retryAfterText);
    } else if (reply.retryAfter > 0) {
      response.set_header("Retry-After", std::to_string(reply.retryAfter));
    }
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    if (reply.endless) {
      response.set_chunked_content_provider(
          reply.contentType, [body = reply.body](std::size_t, httplib::DataSink& sink) {
            // Ends when a write fails: the client has hung up.
            return sink.write(body.data(), body.size());
          });
    } else if (reply.chunked) {
      response.set_chunked_content_provider(
          reply.contentType, [body = reply.body](std::size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
          });
    } else {
      response.set_content(reply.body, reply.contentType);
    }
  });
  // Headers and body go out as separate writes; without this the second one would wait for
  // the client's delayed acknowledgement of the first, some 40 ms on every request.
  impl_->server.set_tcp_nodelay(true);
  // A thread for every connection that a prefetch keeps open, and connections kept for many
  // requests, as a geocoding server's front end keeps them.
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  impl_->server.set_keep_alive_max_count(1000);
  int listening = -1;
  impl_->server.set_socket_options([&listening](int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = socket;
  });
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("the stand-in server cannot listen");
  // The library listens with a backlog of 5: a prefetch that opens more connections at once
  // would see the others dropped and tried again only a second later.
  ::listen(listening, SOMAXCONN);
  // The socket listens from here on: requests wait in its backlog until the thread accepts.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

StandInServer::~StandInServer() {
  impl_->server.stop();
  impl_->thread.join();
}

std::string StandInServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::vector<ArrivedRequest> StandInServer::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void StandInServer::setScript(ReplyScript script) {
  const std::lock_guard lock(impl_->mutex);
  impl_->script = std::move(script);
}

std::string refusingUrl() {
  // A port the system handed out and that is closed again at once: nothing listens there.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  close(socket);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

namespace {

using nlohmann::json;

json kindOf(const std::string& fields) { return json::parse(fields.empty() ? "{}" : fields); }

// The keys of a service's address parts: country, house number, street, postcode, town.
using PartKeys = std::array<const char*, 5>;

void addParts(const StandInPlace& place, const PartKeys& keys, json& to) {
  const std::string* parts[] = {&place.countryCode, &place.houseNumber, &place.street,
                                &place.postcode, &place.town};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!parts[i]->empty()) to[keys[i]] = *parts[i];
  }
}

std::string featureCollection(const std::vector<std::pair<StandInPlace, std::string>>& places,
                              const PartKeys& keys) {
  json features = json::array();
  for (const auto& [place, fields] : places) {
    json properties = kindOf(fields);
    properties["name"] = "stand-in";
    addParts(place, keys, properties);
    features.push_back(
        {{"type", "Feature"},
         {"geometry", {{"type", "Point"}, {"coordinates", {place.longitude, place.latitude}}}},
         {"properties", properties}});
  }
  return json{{"type", "FeatureCollection"}, {"features", features}}.dump();
}

}  // namespace

std::string nominatimBody(const std::vector<std::pair<StandInPlace, std::string>>& places) {
  json list = json::array();
  for (const auto& [place, fields] : places) {
    json entry = kindOf(fields);
    char lat[32], lon[32];
    std::snprintf(lat, sizeof lat, "%.7f", place.latitude);
    std::snprintf(lon, sizeof lon, "%.7f", place.longitude);
    entry["place_id"] = 1;
    entry["lat"] = lat;
    entry["lon"] = lon;
    entry["display_name"] = "stand-in";
    json address = json::object();
    StandInPlace lower = place;
    for (char& c : lower.countryCode) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    addParts(lower, {"country_code", "house_number", "road", "postcode", "city"}, address);
    entry["address"] = address;
    list.push_back(entry);
  }
  return list.dump();
}

StandInPlace placeAsked(const std::string& address, StandInPlace at) {
  const AddressQuery query = parseAddressQuery(address);
  at.houseNumber = query.houseNumber;
  if (!query.readings.empty()) at.street = query.readings.front().street;
  at.postcode = query.postcode;
  if (!query.towns.empty()) at.town = query.towns.front();
  return at;
}

StandInReply hostileReply(Hostility hostility) {
  const auto house = [](const char* lat, const char* lon, const char* rank = "30") {
    return std::string(R"([{"place_id":1,"addresstype":"house","place_rank":)") + rank +
           R"(,"lat":)" + lat + R"(,"lon":)" + lon + R"(,"address":{"country_code":"de"}}])";
  };
  switch (hostility) {
    case Hostility::endlessBody: {
      StandInReply reply{200, "[" + std::string(64 * 1024, ' ')};
      reply.endless = true;
      return reply;
    }
    case Hostility::hugeBody:
      return {200, std::string(8 << 20, ' ') + "[]"};
    case Hostility::hugeRetryAfter:
      return {503, "", {}, 0, "9223372036854775807"};
    case Hostility::garbageRetryAfter:
      return {503, "", {}, 0, "soon"};
    case Hostility::numberPositions:
      return {200, house("52.5163", "13.3777")};
    case Hostility::nullPositions:
      return {200, house("null", "null")};
    case Hostility::listPositions:
      return {200, house(R"(["52.5163"])", R"(["13.3777"])")};
    case Hostility::wordRank:
      return {200, house(R"("52.5163")", R"("13.3777")", R"("thirty")")};
  }
  return {};
}

std::string photonBody(const std::vector<std::pair<StandInPlace, std::string>>& places) {
  return featureCollection(places, {"countrycode", "housenumber", "street", "postcode", "city"});
}

std::string peliasBody(const std::vector<std::pair<StandInPlace, std::string>>& places) {
  return featureCollection(places,
                           {"country_code", "housenumber", "street", "postalcode", "locality"});
}

}  // namespace pelsund::testing
