// Memory and sort speed of a payroll table of a million records.
//
//   BM_FillMillion     resident memory taken by filling the table (target: <= 120 MB)
//   BM_SortVsBaseline  index on amount descending, account ascending, against
//                      std::stable_sort of the same keys (target: ratio <= 3)
//   BM_FillUnderIndex  a read into a sorted table (controls disabled, as file operators do)
//   BM_TextAt          grid access to one cell of a random row

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records/layouts.h"
#include "records/record_table.h"

namespace {

using ordal::Currency;
using ordal::RecordTable;

constexpr int kRecords = 1000000;

double residentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Names of two to four GB2312 characters, 19-digit accounts, amounts up to 50,000.00 in
// whole yuan for a third of the records (so that ties occur); the other fields stay null.
void fill(RecordTable& table, int count) {
  std::mt19937_64 rng(20261231);
  const int name = table.FieldIndex("xEacNam");
  const int account = table.FieldIndex("xEacNbr");
  const int amount = table.FieldIndex("xTrxAmt");
  QByteArray nameBytes, accountBytes;
  for (int i = 0; i < count; ++i) {
    const int chars = 2 + int(rng() % 3);
    nameBytes.resize(qsizetype(chars) * 2);
    for (int c = 0; c < chars; ++c) {
      nameBytes[qsizetype(2) * c] = char(0xB0 + rng() % 40);
      nameBytes[2 * c + 1] = char(0xA1 + rng() % 94);
    }
    accountBytes = "6225";
    for (int k = 0; k < 15; ++k) accountBytes += char('0' + rng() % 10);
    const int64_t cents =
        (rng() % 3 == 0) ? int64_t(rng() % 50000) * 100 : int64_t(rng() % 5000000);
    table.Append();
    table.SetAsText(name, nameBytes);
    table.SetAsText(account, accountBytes);
    table.SetAsCurrency(amount, Currency::FromRaw(cents * 100));
    table.Post();
  }
}

RecordTable& filledTable() {
  static std::unique_ptr<RecordTable> table = [] {
    auto t = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*t);
    fill(*t, kRecords);
    return t;
  }();
  return *table;
}

// The resident growth of filling one table, measured in a fresh process of this program: in
// this one, memory the allocator kept from an earlier case or repetition would hide the cost.
constexpr char kFillChildFlag[] = "--fill-child";

int FillChildMain() {
  auto table = std::make_unique<RecordTable>();
  ordal::DefineLaiPanTable(*table);
  const double before = residentMb();
  fill(*table, kRecords);
  std::printf("%.3f\n", residentMb() - before);
  return table->RecordCount() == kRecords ? 0 : 1;
}

double FillInChild() {
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + kFillChildFlag;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  double mb = -1;
  if (std::fscanf(pipe, "%lf", &mb) != 1) mb = -1;
  return pclose(pipe) == 0 ? mb : -1;
}

void BM_FillMillion(benchmark::State& state) {
  for (auto _ : state) {
    auto table = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*table);
    fill(*table, kRecords);
    benchmark::DoNotOptimize(table->RecordCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  const double mb = FillInChild();
  if (mb < 0) state.SkipWithError("the fill in a fresh process failed");
  state.counters["rss_mb"] = mb;
}
BENCHMARK(BM_FillMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillUnderIndex(benchmark::State& state) {
  for (auto _ : state) {
    auto table = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*table);
    table->SetIndex({"MyIndex", {{table->FieldIndex("xTrxAmt"), true}}});
    {
      ordal::ControlsDisabledScope scope(table.get());
      fill(*table, kRecords);
    }
    benchmark::DoNotOptimize(table->CurrentRow());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FillUnderIndex)->Iterations(1)->Unit(benchmark::kMillisecond);

struct BaselineKey {
  int64_t amount;
  std::string account;
  int index;
};

void BM_SortVsBaseline(benchmark::State& state) {
  RecordTable& table = filledTable();
  const int amount = table.FieldIndex("xTrxAmt");
  const int account = table.FieldIndex("xEacNbr");
  table.ClearIndex();
  std::vector<BaselineKey> keys;
  keys.reserve(kRecords);
  for (int row = 0; row < table.RecordCount(); ++row)
    keys.push_back(
        {table.CurrencyAt(row, amount).raw(), table.TextAt(row, account).toStdString(), row});

  using Clock = std::chrono::steady_clock;
  double tableMs = 0, baselineMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    table.ClearIndex();
    auto t0 = Clock::now();
    table.SetIndex({"MyIndex", {{amount, true}, {account, false}}});
    auto t1 = Clock::now();

    state.PauseTiming();
    std::vector<BaselineKey> copy = keys;
    state.ResumeTiming();
    auto t2 = Clock::now();
    std::stable_sort(copy.begin(), copy.end(), [](const BaselineKey& a, const BaselineKey& b) {
      if (a.amount != b.amount) return a.amount > b.amount;
      return a.account < b.account;
    });
    auto t3 = Clock::now();
    benchmark::DoNotOptimize(copy.data());

    // Both orders must agree row by row, or the comparison means nothing.
    state.PauseTiming();
    for (int row = 0; row < kRecords; row += 997) {
      if (table.TextAt(row, account).toStdString() != copy[size_t(row)].account ||
          table.CurrencyAt(row, amount).raw() != copy[size_t(row)].amount) {
        state.SkipWithError("the table's order differs from the baseline's");
        break;
      }
    }
    state.ResumeTiming();

    tableMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    baselineMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    ++rounds;
  }
  state.counters["table_ms"] = tableMs / rounds;
  state.counters["stable_sort_ms"] = baselineMs / rounds;
  state.counters["ratio"] = tableMs / baselineMs;
}
BENCHMARK(BM_SortVsBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TextAt(benchmark::State& state) {
  RecordTable& table = filledTable();
  std::mt19937 rng(7);
  const int name = table.FieldIndex("xEacNam");
  for (auto _ : state) {
    const int row = int(rng() % unsigned(table.RecordCount()));
    benchmark::DoNotOptimize(table.TextAt(row, name));
  }
}
BENCHMARK(BM_TextAt);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kFillChildFlag) return FillChildMain();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
