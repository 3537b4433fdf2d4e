// Undo and redo of a clear of a million payroll records, beside the clear itself.
//
//   BM_ClearPlain        Clear() without a history (the floor)
//   BM_ClearWithHistory  Clear() with a history: the records move into it
//   BM_UndoClear         undo of that clear (target: < 0.5 s)
//   BM_RedoClear         redo of it (target: < 0.5 s)
//   BM_UndoClearSorted   the same undo under an index on the amount: the order comes back with
//                        the records instead of being sorted again
//   BM_UndoImport        undo of a step that appended a million records, and its redo
//   BM_UndoSortedSave    undo of the order a save wrote (back to the natural order) and its
//                        redo (the sorted order from the rows kept), beside sorting anew

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <chrono>
#include <memory>
#include <random>

#include "records/layouts.h"
#include "records/record_history.h"
#include "records/record_table.h"

namespace {

using ordal::RecordHistory;
using ordal::RecordTable;

constexpr int kRecords = 1000000;

void fill(RecordTable& table, int count) {
  std::mt19937_64 rng(20261231);
  const int name = table.FieldIndex("xEacNam");
  const int account = table.FieldIndex("xEacNbr");
  const int amount = table.FieldIndex("xTrxAmt");
  QByteArray nameBytes, accountBytes;
  ordal::ControlsDisabledScope quiet(&table);
  for (int i = 0; i < count; ++i) {
    const qsizetype chars = 2 + qsizetype(rng() % 3);
    nameBytes.resize(chars * 2);
    for (qsizetype c = 0; c < chars; ++c) {
      nameBytes[2 * c] = char(0xB0 + rng() % 40);
      nameBytes[2 * c + 1] = char(0xA1 + rng() % 94);
    }
    accountBytes = "6225";
    for (int k = 0; k < 15; ++k) accountBytes += char('0' + rng() % 10);
    table.Append();
    table.SetAsText(name, nameBytes);
    table.SetAsText(account, accountBytes);
    table.SetAsCurrency(amount, ordal::Currency::FromRaw(int64_t(rng() % 5000000) * 100));
    table.Post();
  }
}

std::unique_ptr<RecordTable> filledTable(bool sorted) {
  auto table = std::make_unique<RecordTable>();
  ordal::DefineLaiPanTable(*table);
  fill(*table, kRecords);
  if (sorted) table->SetIndex({"MyIndex", {{table->FieldIndex("xTrxAmt"), true}}});
  return table;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ClearPlain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = filledTable(false);
    state.ResumeTiming();
    table->Clear();
    benchmark::DoNotOptimize(table->RecordCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClearPlain)->Iterations(3)->Unit(benchmark::kMillisecond);

// One measured clear, undo and redo per iteration; the manual time is the phase named.
void undoRedoOfClear(benchmark::State& state, bool sorted, int phase) {
  for (auto _ : state) {
    auto table = filledTable(sorted);
    RecordHistory history(*table);
    auto start = std::chrono::steady_clock::now();
    history.BeginStep(QStringLiteral("清空"));
    table->Clear();
    history.EndStep();
    const double clear = seconds(start);
    start = std::chrono::steady_clock::now();
    history.Undo();
    const double undo = seconds(start);
    if (table->RecordCount() != kRecords) state.SkipWithError("undo lost records");
    start = std::chrono::steady_clock::now();
    history.Redo();
    const double redo = seconds(start);
    if (table->RecordCount() != 0) state.SkipWithError("redo kept records");
    state.SetIterationTime(phase == 0 ? clear : phase == 1 ? undo : redo);
  }
}

void BM_ClearWithHistory(benchmark::State& state) { undoRedoOfClear(state, false, 0); }
void BM_UndoClear(benchmark::State& state) { undoRedoOfClear(state, false, 1); }
void BM_RedoClear(benchmark::State& state) { undoRedoOfClear(state, false, 2); }
void BM_UndoClearSorted(benchmark::State& state) { undoRedoOfClear(state, true, 1); }
BENCHMARK(BM_ClearWithHistory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoClear)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoClear)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoClearSorted)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoImport(benchmark::State& state) {
  double redo = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*table);
    RecordHistory history(*table);
    history.BeginStep(QStringLiteral("导入"));
    fill(*table, kRecords);
    history.EndStep();
    state.ResumeTiming();
    history.Undo();
    benchmark::DoNotOptimize(table->RecordCount());
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    history.Redo();
    redo = seconds(start);
    if (table->RecordCount() != kRecords) state.SkipWithError("redo lost records");
    table.reset();
    state.ResumeTiming();
  }
  state.counters["redo_ms"] = redo * 1000;
}
BENCHMARK(BM_UndoImport)->Iterations(3)->Unit(benchmark::kMillisecond);

// The order a sorted save wrote is a step: its undo and redo select the orders kept, where a
// sort of the million records is what they spare.
void BM_UndoSortedSave(benchmark::State& state) {
  double undo = 0, redo = 0, sort = 0;
  bool lost = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = filledTable(false);
    RecordHistory history(*table);
    const RecordTable::Order natural = table->CurrentOrder();
    auto start = std::chrono::steady_clock::now();
    table->SetIndex({"MyIndex", {{table->FieldIndex("xTrxAmt"), true}}});
    sort = seconds(start);
    history.BeginStep(QStringLiteral("按排序后顺序保存"));
    history.OrderChanged(natural, table->CurrentOrder());
    history.EndStep();
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    history.Undo();
    undo = seconds(start);
    start = std::chrono::steady_clock::now();
    history.Redo();
    redo = seconds(start);
    state.PauseTiming();
    lost = lost || !table->CurrentIndex() || table->RecordCount() != kRecords;
    table.reset();
    state.ResumeTiming();
  }
  // said after the loop: the timing may not be paused or resumed once skipped
  if (lost) state.SkipWithError("redo lost the order");
  state.counters["undo_ms"] = undo * 1000;
  state.counters["redo_ms"] = redo * 1000;
  state.counters["sort_ms"] = sort * 1000;
}
BENCHMARK(BM_UndoSortedSave)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
