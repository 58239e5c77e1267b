// Decoding speed of the strict base64 decoder on a large valid text.
#include <benchmark/benchmark.h>

#include <random>

#include "codec/base64.h"

namespace {

void DecodeBase64(benchmark::State& state) {
  std::mt19937 random(1);
  std::string bytes(static_cast<std::size_t>(state.range(0)), '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  const std::string text = vurn::codec::encode_base64(bytes);
  for (auto _ : state) {
    auto decoded = vurn::codec::decode_base64(text);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeBase64)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
