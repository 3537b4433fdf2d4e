// Re-ordering a batch return of 200,000 records by its data file (target: well under a second).
//
//   BM_MatchOnly  the matching of tables already in memory, return records shuffled, one in
//                 ten failed, some pairs twice
//   BM_FullRun    BatchReturnOrder::Run: read both standard files, match, write the new one

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/batch_return_order.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kRecords = 200000;

struct Tables {
  RecordTable data, succeeded, failed;
};

// Data records; every 50th repeats the pair before it, as a person listed twice.
std::unique_ptr<Tables> makeTables() {
  auto t = std::make_unique<Tables>();
  DefineBatchLaiPanTable(t->data);
  DefineBatchHuiPanTable(t->succeeded, true);
  DefineBatchHuiPanTable(t->failed, false);
  const QByteArray surname = ToGbk(QStringLiteral("张"));
  std::vector<std::pair<QByteArray, QByteArray>> pairs;
  pairs.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    if (i % 50 == 49) {
      pairs.push_back(pairs.back());
      continue;
    }
    pairs.emplace_back(surname + QByteArray::number(i % 7919),
                       QByteArray("4403011990") + QByteArray::number(10000000 + i));
  }
  const int nam = t->data.FieldIndex("XCLTNAM"), ctf = t->data.FieldIndex("XCTFIDC");
  for (const auto& [name, certificate] : pairs) {
    t->data.Append();
    t->data.SetAsText(nam, name);
    t->data.SetAsText(ctf, certificate);
    t->data.SetAsText(t->data.FieldIndex("XCLTGND"), "M");
    t->data.Post();
  }
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::mt19937 random(20090315);
  std::shuffle(order.begin(), order.end(), random);
  for (int i : order) {
    RecordTable& target = (i % 10 == 3) ? t->failed : t->succeeded;
    target.Append();
    target.SetAsText(0, pairs[i].first);
    target.SetAsText(1, pairs[i].second);
    target.SetAsText(2, "62258801" + QByteArray::number(i));
    target.SetAsText(3, "P" + QByteArray::number(i));
    if (&target == &t->failed) target.SetAsText(4, ToGbk(QStringLiteral("证件号码有误")));
    target.Post();
  }
  return t;
}

void BM_MatchOnly(benchmark::State& state) {
  static std::unique_ptr<Tables> t = makeTables();
  ScriptedProgress progress;
  for (auto _ : state) {
    RecordTable newSucceeded, newFailed;
    DefineBatchHuiPanTable(newSucceeded, true);
    DefineBatchHuiPanTable(newFailed, false);
    BatchReturnMatcher matcher(t->data, t->succeeded, t->failed);
    if (matcher.Match(newSucceeded, newFailed, progress) != kStatusOk ||
        newSucceeded.RecordCount() + newFailed.RecordCount() != kRecords)
      state.SkipWithError("matching failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MatchOnly)->Unit(benchmark::kMillisecond);

void writeFile(const QString& path, uint8_t kind, RecordTable* primary, RecordTable* secondary) {
  StandardFormat w;
  w.FileName = path;
  w.FileKind = kind;
  w.PrimaryTable = primary;
  w.SecondaryTable = secondary;
  if (kind == kBatchReturn) {
    w.HeaderValues().AddLine("CnvNbr=0755000123");
    w.HeaderValues().AddLine("BthNbr=B0001");
    w.HeaderValues().AddLine("OpnDat=39887");
  }
  w.Write();
  if (w.Status != kStatusOk) std::fprintf(stderr, "write failed\n");
}

void BM_FullRun(benchmark::State& state) {
  QTemporaryDir dir;
  AppPaths::SetConfigDirOverride(dir.path());
  Settings::Reset();
  QFile::copy(AppPaths::ShippedDataDir() + QStringLiteral("/ordal.ini"),
              dir.filePath(QStringLiteral("ordal.ini")));
  const BatchReturnOrderPaths paths{dir.filePath(QStringLiteral("data.btk")),
                                    dir.filePath(QStringLiteral("0601.bth")),
                                    dir.filePath(QStringLiteral("0601_1.bth"))};
  {
    std::unique_ptr<Tables> t = makeTables();
    writeFile(paths.DataFile, kBatchData, &t->data, nullptr);
    writeFile(paths.ReturnFile, kBatchReturn, &t->succeeded, &t->failed);
  }
  for (auto _ : state) {
    BatchReturnOrder order([&paths]() { return std::optional(paths); });
    order.Run();
    if (order.Status != kStatusOk) state.SkipWithError(order.FailMessage.toStdString().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  AppPaths::SetConfigDirOverride(QString());
  Settings::Reset();
}
BENCHMARK(BM_FullRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
