// Importing a 100,000-row payroll workbook written by openpyxl: our reader alone, the whole
// import into a payroll table, and as the floor openpyxl itself reading the same file in
// read-only mode into lists (timed inside Python, without its start-up), side by side.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "datafiles/staged_import.h"
#include "porting/excel_format.h"
#include "porting/excel_workbook.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace {

using namespace ordal;

constexpr int kRows = 100000;
const char* const kBook = "/tmp/ordal_bench_payroll.xlsx";
// ORDAL_SOURCE_DIR must be a string literal set by the build, as it is joined to the path at
// compile time.
const char* const kScript = ORDAL_SOURCE_DIR "/bench/bench_excel_payroll.py";

// Best times in seconds, where 0 means that the case hasn't run. main uses them for the comparison
// after the table.
double g_readerSeconds = 0, g_importSeconds = 0, g_openpyxlSeconds = 0;
long g_readerPeakKb = 0;

// Returns what the script printed. A script that can't start, takes over ten minutes or ends with
// an error gives an empty array, which callers treat as failure.
QByteArray RunPython(const QStringList& args) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QString::fromLatin1(kScript)} + args);
  if (!python.waitForFinished(600000) || python.exitCode() != 0) {
    std::fprintf(stderr, "python3 failed: %s\n", python.readAllStandardError().constData());
    return {};
  }
  return python.readAllStandardOutput();
}

// A book left by an earlier run is used again without looking at its rows. After changing kRows,
// delete it, or the row checks below will fail.
bool EnsureBook() {
  if (QFile::exists(QString::fromLatin1(kBook))) return true;
  RunPython({QStringLiteral("write"), QString::fromLatin1(kBook), QString::number(kRows)});
  return QFile::exists(QString::fromLatin1(kBook));
}

// The first time replaces the 0 and later ones only if shorter: 120, 110 and 130 leave 110.
void Keep(double& best, double seconds) { best = best == 0 ? seconds : std::min(best, seconds); }

void BM_ReadWorkbookSheet(benchmark::State& state) {
  if (!EnsureBook()) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    // Resetting the peak is kept out of the library's time.
    state.PauseTiming();
    ResetPeak();
    state.ResumeTiming();
    // Timed here as well, because the library reports an average while the summary in main wants
    // the best run.
    const auto start = std::chrono::steady_clock::now();
    const ExcelSheet sheet = ReadWorkbookSheet(QString::fromLatin1(kBook));
    Keep(g_readerSeconds,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // One row more than the records.
    if (sheet.LastRow() != kRows + 1) state.SkipWithError("rows missing");
    state.PauseTiming();
    // Read while the sheet is still in memory; the highest value over the iterations is kept.
    g_readerPeakKb = std::max(g_readerPeakKb, VmHwmKb());
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = double(g_readerPeakKb) / 1024.0;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportPayrollWorkbook(benchmark::State& state) {
  if (!EnsureBook()) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    RecordTable table;
    DefineLaiPanTable(table);
    ExcelFormat reader;
    reader.FileName = QString::fromLatin1(kBook);
    reader.FileKind = kPayrollData;
    reader.PrimaryFields() << "AccField=xEacNbr"
                           << "AmtField=xTrxAmt";
    // The whole path of a window's import: staged read with every value through the rules,
    // the findings, then the records stored into the document.
    const auto start = std::chrono::steady_clock::now();
    // The reader fills the staged table, not the document's; StoreInto then moves the records
    // over. So the pointer must be set before Read, and the storing must come after it.
    StagedImport staged(table);
    reader.PrimaryTable = &staged.Table();
    reader.Read();
    staged.StoreInto(table, false);
    Keep(g_importSeconds,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Checked after the clock has been read, so the check doesn't lengthen the kept time.
    if (reader.Status != kStatusOk || table.RecordCount() != kRows)
      state.SkipWithError(reader.FailMessage.toStdString().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_OpenpyxlReadOnly(benchmark::State& state) {
  if (!EnsureBook()) return state.SkipWithError("no workbook");
  for (auto _ : state) {
    const QByteArray out = RunPython({QStringLiteral("read"), QString::fromLatin1(kBook)});
    bool ok = false;
    // The script prints its own seconds. Empty output from a failed run doesn't parse as a number,
    // so this one test covers that too.
    const double seconds = out.trimmed().toDouble(&ok);
    if (!ok) return state.SkipWithError("openpyxl failed");
    // Works together with UseManualTime in the registration below: the library counts these
    // seconds and not the start of the process.
    state.SetIterationTime(seconds);
    Keep(g_openpyxlSeconds, seconds);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ReadWorkbookSheet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportPayrollWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The comparison needs the openpyxl time, so nothing is printed if a filter left that case out.
  // The other two lines each need their own time as well.
  if (g_openpyxlSeconds > 0) {
    // The row count is written out in this text and must be changed along with kRows.
    std::printf("\n100,000-row payroll workbook, best of the runs:\n");
    std::printf("  openpyxl read-only into lists  %8.0f ms\n", g_openpyxlSeconds * 1000);
    if (g_readerSeconds > 0)
      std::printf("  our reader                     %8.0f ms  (1/%.1f of openpyxl)\n",
                  g_readerSeconds * 1000, g_openpyxlSeconds / g_readerSeconds);
    if (g_importSeconds > 0)
      std::printf("  import into a payroll table    %8.0f ms  (1/%.1f of openpyxl)\n",
                  g_importSeconds * 1000, g_openpyxlSeconds / g_importSeconds);
  }
  return 0;
}
