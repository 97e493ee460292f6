// Store-and-load of encrypted containers at three sizes, and (when
// NERLO_BENCH_FILE and NERLO_BENCH_PASSWORD are set, as run_crypt.sh does)
// load-and-decrypt of one given container, to be set beside openssl.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "crypt/CryptManager.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"

namespace {

// The lambda runs on the first call only, so both benchmarks share one directory. mkdtemp fills in
// the X's in place, so the template must be a writable array, and the result is converted before
// that array goes out of scope.
std::u16string BenchDir() {
  static std::u16string dir = [] {
    char templ[] = "/tmp/nerlo-crypt-bench-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) std::abort();
    return FromHostPath(made);
  }();
  return dir;
}

// Fixed seed: a given `n` yields the same bytes in every run, so timings compare like with like.
std::vector<std::uint8_t> Text(std::size_t n) {
  std::vector<std::uint8_t> text(n);
  std::uint32_t x = 12345;
  for (auto& c : text) {
    x = x * 1103515245u + 12345u;
    // The low bits of this generator repeat after short periods (the lowest just alternates), so
    // the top byte is taken.
    c = static_cast<std::uint8_t>(x >> 24);
  }
  return text;
}

void BM_StoreAndLoad(benchmark::State& state) {
  std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> text = Text(n);
  // The size in the name keeps each run's file apart: 1024 bytes go to "store1024".
  std::u16string path = BenchDir() + u"\\store" + ToU16(static_cast<long long>(n));
  CryptManager crypt;
  // 18 is the length of the literal and must change with it.
  crypt.Init("benchmark password", 18);
  SecureBytes plain;
  for (auto _ : state) {
    // A failed store short-circuits the load.
    if (!crypt.EncryptAndStore(text.data(), n, path) || !crypt.LoadAndDecrypt(path, &plain))
      state.SkipWithError("store or load failed");
    benchmark::DoNotOptimize(plain.data());
  }
  // Each pass handles the text twice, once stored and once loaded: 10 passes over 1024 bytes count
  // as 20480.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 2));
  (void)DeleteFileW(path);  // the benchmark's own file; a leftover harms nothing
}

void BM_Load(benchmark::State& state) {
  std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> text = Text(n);
  std::u16string path = BenchDir() + u"\\load" + ToU16(static_cast<long long>(n));
  CryptManager crypt;
  crypt.Init("benchmark password", 18);
  // Stored once, outside the timed loop, so that only loading is measured; if this fails, the loop
  // runs no pass.
  if (!crypt.EncryptAndStore(text.data(), n, path)) state.SkipWithError("store failed");
  SecureBytes plain;
  for (auto _ : state) {
    if (!crypt.LoadAndDecrypt(path, &plain)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
  (void)DeleteFileW(path);  // the benchmark's own file; a leftover harms nothing
}

void BM_LoadGivenFile(benchmark::State& state, std::u16string path, std::string password) {
  CryptManager crypt;
  crypt.Init(password.data(), password.size());
  SecureBytes plain;
  for (auto _ : state) {
    if (!crypt.LoadAndDecrypt(path, &plain)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(plain.data());
  }
  // The text's size is known only after decrypting, so it is read from the last load.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

}  // namespace

BENCHMARK(BM_StoreAndLoad)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(1 << 10)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);

// "make" returns before the benchmark library sees the arguments; without a password it falls
// through and is rejected as unrecognized.
int main(int argc, char** argv) {
  const char* file = std::getenv("NERLO_BENCH_FILE");
  const char* password = std::getenv("NERLO_BENCH_PASSWORD");
  // "crypt_bench make <host path> <bytes>": writes a container of that many
  // pseudo-random bytes under NERLO_BENCH_PASSWORD, for run_crypt.sh.
  if (argc == 4 && std::string(argv[1]) == "make" && password) {
    std::size_t n = std::strtoul(argv[3], nullptr, 10);
    std::vector<std::uint8_t> text = Text(n);
    CryptManager crypt;
    crypt.Init(password, std::string(password).size());
    return crypt.EncryptAndStore(text.data(), n, FromHostPath(argv[2])) ? 0 : 1;
  }
  // Registered at run time because path and password come from the environment; this must precede
  // the run below.
  if (file && password)
    benchmark::RegisterBenchmark("BM_LoadGivenFile", BM_LoadGivenFile, FromHostPath(file),
                                 std::string(password))
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
