// Exporting a million payroll records to a delimited text file and importing them again, with
// the peak memory of the import next to that of the table alone.
#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_payroll_records.h"
#include "bench_support.h"
#include "porting/text_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kRecords = 1000000;
const char* const kFileName = "/tmp/ordal_bench_text.txt";

long g_tablePeakKb = 0;
long g_importPeakKb = 0;

bool WriteFile(RecordTable& table, QString* failure) {
  TextFormat writer;
  writer.FileName = QString::fromLatin1(kFileName);
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.Separator = '\t';
  writer.Write();
  if (writer.Status == kStatusOk) return true;
  *failure = writer.FailMessage;
  return false;
}

void BM_ExportTextFile(benchmark::State& state) {
  RecordTable table;
  FillBenchPayroll(table, kRecords);
  for (auto _ : state) {
    QString failure;
    if (!WriteFile(table, &failure)) {
      state.SkipWithError(failure.toStdString().c_str());
      break;
    }
  }
  state.counters["file_MB"] = double(QFile(QString::fromLatin1(kFileName)).size()) / 1048576.0;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The memory a table of the million records takes by itself, for comparison.
void BM_FillTableOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeak();
    state.ResumeTiming();
    {
      RecordTable table;
      FillBenchPayroll(table, kRecords);
      state.PauseTiming();
      g_tablePeakKb = std::max(g_tablePeakKb, VmHwmKb());
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = double(g_tablePeakKb) / 1024.0;
}

void BM_ImportTextFile(benchmark::State& state) {
  // The cases may run in any order: the import writes the file when the export has not.
  if (!QFile::exists(QString::fromLatin1(kFileName))) {
    RecordTable table;
    FillBenchPayroll(table, kRecords);
    QString failure;
    if (!WriteFile(table, &failure)) {
      state.SkipWithError(failure.toStdString().c_str());
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeak();
    state.ResumeTiming();
    {
      RecordTable table;
      DefineLaiPanTable(table);
      TextFormat reader;
      reader.FileName = QString::fromLatin1(kFileName);
      reader.FileKind = kPayrollData;
      reader.PrimaryTable = &table;
      reader.Separator = '\t';
      reader.PrimaryFields().append("AccField=xEacNbr");
      reader.PrimaryFields().append("AmtField=xTrxAmt");
      reader.Read();
      if (reader.Status != kStatusOk || table.RecordCount() != kRecords) {
        state.SkipWithError(reader.FailMessage.toStdString().c_str());
        break;
      }
      state.PauseTiming();
      g_importPeakKb = std::max(g_importPeakKb, VmHwmKb());
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = double(g_importPeakKb) / 1024.0;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The floors: the exported bytes written as they are, and read back and split into lines
// and fields.
bool EnsureTextFile(benchmark::State& state) {
  if (QFile::exists(QString::fromLatin1(kFileName))) return true;
  RecordTable table;
  FillBenchPayroll(table, kRecords);
  QString failure;
  if (WriteFile(table, &failure)) return true;
  state.SkipWithError(failure.toStdString().c_str());
  return false;
}

QByteArray ExportedBytes() {
  QFile file(QString::fromLatin1(kFileName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The bytes written as they are; the synced floor also waits for them to reach the disk, as
// the export's safe save does before it replaces the file.
template <bool synced>
void plainWriteSameBytes(benchmark::State& state) {
  if (!EnsureTextFile(state)) return;
  const QByteArray bytes = ExportedBytes();
  const QString copy = QString::fromLatin1(kFileName) + QStringLiteral(".plain");
  for (auto _ : state) {
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() ||
        (synced && ::fsync(out.handle()) != 0)) {
      state.SkipWithError("cannot write the copy");
      break;
    }
  }
  QFile::remove(copy);
}

void BM_PlainWriteSameBytes(benchmark::State& state) { plainWriteSameBytes<false>(state); }
void BM_PlainWriteSameBytesSynced(benchmark::State& state) { plainWriteSameBytes<true>(state); }

// The file read from the disk (the page cache) and split into lines and fields, each field a
// string of its own. The floor of the import keeps every value, as the import does; the
// stricter one keeps a line's values only while the line is split.
template <bool keepAll>
void plainReadAndSplit(benchmark::State& state) {
  if (!EnsureTextFile(state)) return;
  for (auto _ : state) {
    QFile in(QString::fromLatin1(kFileName));
    if (!in.open(QIODevice::ReadOnly)) {
      state.SkipWithError("cannot read the file");
      break;
    }
    const QByteArray all = in.readAll();
    std::vector<std::string> fields;
    size_t count = 0;
    const char* p = all.constData();
    const char* const end = p + all.size();
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      if (eol == nullptr) eol = end;
      const char* stop = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
      if (!keepAll) fields.clear();
      for (const char* f = p;;) {
        const char* tab = static_cast<const char*>(std::memchr(f, '\t', size_t(stop - f)));
        fields.emplace_back(f, (tab ? tab : stop) - f);
        if (tab == nullptr) break;
        f = tab + 1;
      }
      count += fields.size();
      benchmark::DoNotOptimize(fields.data());
      p = eol + 1;
    }
    benchmark::DoNotOptimize(count);
  }
}

void BM_PlainReadAndSplit(benchmark::State& state) { plainReadAndSplit<true>(state); }
void BM_PlainReadAndSplitLineByLine(benchmark::State& state) { plainReadAndSplit<false>(state); }

BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteSameBytesSynced)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReadAndSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReadAndSplitLineByLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportTextFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillTableOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportTextFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const int status = ordal::RunBenchmarks(argc, argv);
  QFile::remove(QString::fromLatin1(kFileName));
  return status;
}
