#include <benchmark/benchmark.h>

#include <string_view>

#include "address/normalise.h"

namespace pelsund::bench {
namespace {

// Addresses as a dossier holds them: plain ASCII, UTF-8 with umlauts, CP437, and the letters
// that only the transliterator writes in ASCII (created before the timing starts).
void normaliseAddress(benchmark::State& state) {
  static constexpr std::string_view addresses[] = {
      "Unter den Linden 6, 10117 Berlin", "K\xC3\xB6nigstra\xC3\237e 28, 70173 Stuttgart",
      "Marienplatz 8, 80331 M\x81nchen", "ul. Piotrkowska 1, 90-001 \xC5\x81\xC3\263d\xC5\xBA"};
  for (std::string_view address : addresses) pelsund::normaliseAddress(address);
  for (auto _ : state) {
    for (std::string_view address : addresses) {
      benchmark::DoNotOptimize(pelsund::normaliseAddress(address));
    }
  }
  state.SetItemsProcessed(state.iterations() * std::ssize(addresses));
}
BENCHMARK(normaliseAddress);

}  // namespace
}  // namespace pelsund::bench
