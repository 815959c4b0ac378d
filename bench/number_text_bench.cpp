#include <benchmark/benchmark.h>

#include "text/number_text.h"

namespace tarvek::bench {
namespace {

// The forms a run shows: whole counts in the summary and settings lines, the rare fraction and
// exponent forms.
void numberToText(benchmark::State& state) {
  static constexpr float values[] = {0.0f, 7.0f, 1000000.0f, 12.5f, 1.5e-7f, 16777216.0f};
  for (auto _ : state) {
    for (float value : values) benchmark::DoNotOptimize(tarvek::numberToText(value));
  }
  state.SetItemsProcessed(state.iterations() * std::ssize(values));
}
BENCHMARK(numberToText);

// Accuracy fields as a geocoder writes them, and the odd forms the reader must still take.
void textToNumber(benchmark::State& state) {
  static constexpr std::string_view texts[] = {"8",      "5.5",     "52.520008",
                                               " 1 000", "1.5E-07", "&H1F"};
  for (auto _ : state) {
    for (std::string_view text : texts) benchmark::DoNotOptimize(tarvek::textToNumber(text));
  }
  state.SetItemsProcessed(state.iterations() * std::ssize(texts));
}
BENCHMARK(textToNumber);

}  // namespace
}  // namespace tarvek::bench
