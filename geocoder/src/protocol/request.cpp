#include "protocol/request.h"

namespace pelsund {

Request readRequest(const std::vector<std::string>& arguments) {
  Request request;
  auto end = arguments.end();
  if (end != arguments.begin() && (end[-1] == "/q" || end[-1] == "/Q")) {
    request.quiet = true;
    --end;
  }
  for (auto word = arguments.begin(); word != end; ++word) {
    request.addressLength += word->size() + (word != arguments.begin() ? 1 : 0);
  }
  if (request.addressLength > maxAddressBytes) return request;
  for (auto word = arguments.begin(); word != end; ++word) {
    if (word != arguments.begin()) request.address += ' ';
    request.address += *word;
  }
  return request;
}

}  // namespace pelsund
