// Cost of the per-record value routines that every reader and import runs: amount rounding
// (next to the x87 computation it reproduces), name normalisation, the digit check, and a
// code-table look-up as the batch window does for each shown code.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "config/app_paths.h"
#include "records/code_tables.h"
#include "records/round_amount.h"
#include "records/value_checks.h"

namespace {

using namespace ordal;

std::vector<int64_t> Raws() {
  std::mt19937_64 gen(5);
  std::uniform_int_distribution<int64_t> dist(-100000000000, 100000000000);
  std::vector<int64_t> raws(4096);
  for (int64_t& r : raws) r = dist(gen);
  return raws;
}

void BM_RoundAmount(benchmark::State& state) {
  const std::vector<int64_t> raws = Raws();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RoundAmount(Currency::FromRaw(raws[i++ & 4095])));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundAmount);

void BM_RoundAmountX87(benchmark::State& state) {
  const std::vector<int64_t> raws = Raws();
  size_t i = 0;
  for (auto _ : state) {
    const long double x = static_cast<long double>(raws[i++ & 4095]) / 10000.0L;
    const long double y = x * 100.0L;
    benchmark::DoNotOptimize(static_cast<int64_t>(x >= 0 ? y + 0.5L : y - 0.5L) * 100);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundAmountX87);

void BM_NormaliseName(benchmark::State& state) {
  // range(1): whether the name holds a separator (most do not and are handed back as they are).
  const GbkString name =
      ToGbk(state.range(1) ? QStringLiteral("约翰，史密斯") : QStringLiteral("欧阳娜娜"));
  for (auto _ : state) benchmark::DoNotOptimize(NormaliseName(name, int(state.range(0))));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormaliseName)->Args({0, 0})->Args({0, 1})->Args({3, 0})->Args({3, 1});

void BM_IsAllDigits(benchmark::State& state) {
  const QByteArray account = "6222020200112233445  ";
  for (auto _ : state) benchmark::DoNotOptimize(IsAllDigits(account));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsAllDigits);

void BM_CodeTextOccupation(benchmark::State& state) {
  const CodeTables tables =
      CodeTables::FromFile(AppPaths::ShippedDataDir() + QStringLiteral("/Param.ini"));
  const GbkString code = state.range(0) ? GbkString("6-29") : GbkString("USA");
  const QByteArray section = state.range(0) ? QByteArray("CIVCTCOD") : QByteArray("SYCNRCOD");
  if (tables.CodeText(section, code).isEmpty()) state.SkipWithError("Param.ini not found");
  for (auto _ : state) benchmark::DoNotOptimize(tables.CodeText(section, code));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodeTextOccupation)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
