// Verifying a 200 MiB package held in memory, next to the minisign tool
// verifying the same file from disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "codec/base64.h"
#include "update/minisign.h"

namespace {

namespace fs = std::filesystem;

// Times signature verification of the same 200 MiB package in two ways: a call to verify_signature
// on bytes in memory, and a run of the minisign tool on the file. Both benchmarks take their data
// from package(), which writes the file, then has the tool make a key pair and sign it, and keeps
// the result for later runs. They call it before their timed loops, so this set-up is not
// measured.
struct SignedPackage {
  fs::path dir;
  fs::path file;
  std::string bytes;
  std::string signature_base64;
  std::string pubkey_base64;
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Slot 1 holds the package signed with -l, slot 0 the other. Non-empty bytes mark a slot as built,
// and the static array keeps the returned reference valid between benchmarks.
const SignedPackage& package(bool legacy) {
  static SignedPackage packages[2];
  SignedPackage& p = packages[legacy];
  if (!p.bytes.empty()) return p;
  p.dir = fs::temp_directory_path() / ("vurn-bench-minisign-" + std::to_string(legacy));
  fs::remove_all(p.dir);
  fs::create_directories(p.dir);
  p.file = p.dir / "package.bin";
  p.bytes.resize(200u << 20);
  std::mt19937_64 random(3);
  // 200 << 20 is 209,715,200 bytes, a multiple of 8, so no tail is left unfilled.
  for (std::size_t i = 0; i + 8 <= p.bytes.size(); i += 8) {
    auto word = random();
    std::memcpy(p.bytes.data() + i, &word, 8);
  }
  // The temporary stream closes at the end of this statement, so the file is complete before
  // minisign signs it.
  std::ofstream(p.file, std::ios::binary).write(p.bytes.data(), p.bytes.size());
  std::string d = p.dir.string();
  run("minisign -G -W -f -p " + d + "/key.pub -s " + d + "/key.sec >/dev/null");
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + d + "/key.sec -m " +
      p.file.string() + " >/dev/null");
  p.signature_base64 = vurn::codec::encode_base64(read(p.file.string() + ".minisig"));
  p.pubkey_base64 = vurn::codec::encode_base64(read(p.dir / "key.pub"));
  return p;
}

// Both ways run over the same packages, signed with and without a
// prehash, five times each.
void package_runs(benchmark::internal::Benchmark* runs) {
  // Real time is needed because the tool works in a child process, whose processor time does not
  // count as this one's.
  runs->ArgName("legacy")
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
}

void VerifyInMemory(benchmark::State& state) {
  const auto& p = package(state.range(0) != 0);
  for (auto _ : state) {
    auto ok = vurn::update::verify_signature(p.bytes, p.signature_base64, p.pubkey_base64);
    if (!ok) state.SkipWithError(ok.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes.size()));
}
BENCHMARK(VerifyInMemory)->Apply(package_runs);

void MinisignToolVerify(benchmark::State& state) {
  const auto& p = package(state.range(0) != 0);
  const std::string command = "minisign -V -q -p " + (p.dir / "key.pub").string() + " -m " +
                              p.file.string() + " >/dev/null";
  for (auto _ : state) run(command);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes.size()));
}
BENCHMARK(MinisignToolVerify)->Apply(package_runs);

}  // namespace
