// Per-call costs on the main thread: resolving a page call against the
// access policy, and deciding a top-level navigation.
#include <benchmark/benchmark.h>

#include "codec/url.h"
#include "policy/access_policy.h"
#include "policy/navigation.h"

namespace {

using vurn::policy::AccessPolicy;

// Times the access policy's resolve, the navigation decision and the URL parsing that both rest
// on, each in its own loop. The resolve and decide helpers prepare the policy or the parsed URL
// before the loop, so those benchmarks leave the preparation out. The hook and parse benchmarks
// start from text in each iteration and so include it.
const AccessPolicy& policy() {
  // Compiled on the first call and shared by the resolve benchmarks; the two dereferences open the
  // result and then the pointer it holds.
  static auto compiled = vurn::policy::compile_access_policy("vurn.example", "");
  return **compiled;
}

void resolve(benchmark::State& state, const char* key, const char* page) {
  const auto& p = policy();
  // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
  for (auto _ : state) benchmark::DoNotOptimize(p.resolve(key, "main", "main", page));
}

void BM_ResolveDashboardAllowed(benchmark::State& state) {
  resolve(state, "save_file", "https://vurn.example");
}
void BM_ResolveDashboardRefused(benchmark::State& state) {
  resolve(state, "plugin:dialog|save", "https://vurn.example");
}
void BM_ResolveUnknownKey(benchmark::State& state) {
  resolve(state, "plugin:event|listen", "https://vurn.example");
}
void BM_ResolveLocalPage(benchmark::State& state) {
  resolve(state, "plugin:app|version", "http://desktop.localhost");
}
BENCHMARK(BM_ResolveDashboardAllowed);
BENCHMARK(BM_ResolveDashboardRefused);
BENCHMARK(BM_ResolveUnknownKey);
BENCHMARK(BM_ResolveLocalPage);

void decide(benchmark::State& state, const char* text) {
  // Parsed once here, so the loop measures the decision alone; BM_HookServiceHost gives the cost
  // with parsing.
  auto url = vurn::codec::parse_url(text);
  for (auto _ : state)
    benchmark::DoNotOptimize(vurn::policy::decide_navigation("vurn.example", *url));
}

void BM_DecideServiceHost(benchmark::State& state) {
  decide(state, "https://vurn.example/dashboard");
}
void BM_DecideSubdomain(benchmark::State& state) {
  decide(state, "https://docs.eu.vurn.example/guide");
}
void BM_DecideOtherHost(benchmark::State& state) { decide(state, "https://evil.test/"); }
BENCHMARK(BM_DecideServiceHost);
BENCHMARK(BM_DecideSubdomain);
BENCHMARK(BM_DecideOtherHost);

// What the hook costs per navigation, the URL parse included.
void BM_HookServiceHost(benchmark::State& state) {
  // The callback reports success at once and does nothing else, so its own work adds next to
  // nothing to the figure.
  auto hook = vurn::policy::make_navigation_hook(
      "vurn.example", [](std::string_view) -> vurn::Result<void> { return {}; });
  for (auto _ : state)
    benchmark::DoNotOptimize(hook("https://vurn.example/dashboard/exports?page=2#top"));
}
BENCHMARK(BM_HookServiceHost);

// Resolution parses the calling page's origin; most of its cost is here.
void BM_ParseUrlOrigin(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vurn::codec::parse_url("https://vurn.example"));
}
BENCHMARK(BM_ParseUrlOrigin);

void BM_ParseUrlInternationalHost(benchmark::State& state) {
  // The non-ASCII host and the dot-dot path segment are input that the plain origin above does not
  // have.
  for (auto _ : state)
    benchmark::DoNotOptimize(vurn::codec::parse_url("https://münchen.example/a/../b?q#f"));
}
BENCHMARK(BM_ParseUrlInternationalHost);

}  // namespace
