// The payroll data report of 1,000 and 10,000 records: taking the snapshot of the window's
// table, and printing the whole report to a PDF file.
//
//   BM_ReportSnapshot/N   copy the records into the report's own table
//   BM_ReportPdf/N        lay out and print every page to PDF

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "bench_support.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "records/report_header.h"
#include "reports/payroll_report.h"
#include "text/gbk.h"

namespace {

using ordal::RecordTable;

// One table per size, built on first use and kept for the whole run, so the snapshot and PDF cases
// can share it and neither times the fill.
RecordTable& tableOf(int records) {
  static std::map<int, std::unique_ptr<RecordTable>> tables;
  auto& t = tables[records];
  if (!t) {
    t = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*t);
    const int name = t->FieldIndex("xEacNam");
    const int account = t->FieldIndex("xEacNbr");
    const int amount = t->FieldIndex("xTrxAmt");
    const int text = t->FieldIndex("xTrxTxt");
    // The same text goes into each record, so it is converted once, ahead of the loop.
    const ordal::GbkString wages = ordal::ToGbk(QStringLiteral("工资"));
    for (int i = 0; i < records; ++i) {
      t->Append();
      t->SetAsText(name, ordal::ToGbk(QStringLiteral("客户%1").arg(i)));
      t->SetAsText(account, QByteArray::number(6225880000000000LL + i));
      // A raw amount counts ten-thousandths: 10100 is 1.01, so record 3 gets 3.03. The cast comes
      // before the multiplication, which in int would overflow from record 212623 on.
      t->SetAsCurrency(amount, ordal::Currency::FromRaw(int64_t(i) * 10100));
      t->SetAsText(text, wages);
      t->Post();
    }
  }
  return *t;
}

ordal::ReportHeader header() {
  return ordal::LaiPanReportHeader(QStringLiteral("代发数据文件"), QStringLiteral("CNV001"),
                                   QStringLiteral("说明"), QStringLiteral("摘要"),
                                   QStringLiteral("2026/12"), QStringLiteral("10 : 人民币"));
}

void BM_ReportSnapshot(benchmark::State& state) {
  const RecordTable& table = tableOf(int(state.range(0)));
  for (auto _ : state) {
    // The header is built and the report destroyed within each iteration, so the time covers these
    // as well as the copy.
    ordal::PayrollReport report(header(), table);
    benchmark::DoNotOptimize(report.Table().RecordCount());
  }
}
BENCHMARK(BM_ReportSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State& state) {
  // Made once, outside the loop, so that only the printing is timed. Each pass writes to the same
  // path, and the folder is removed with its contents when dir is destroyed.
  const ordal::PayrollReport report(header(), tableOf(int(state.range(0))));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.pdf"));
  for (auto _ : state) {
    if (!report.PrintToPdf(path)) state.SkipWithError("the PDF could not be written");
  }
  state.counters["pages"] = double(report.Engine().Pages().size());
}
BENCHMARK(BM_ReportPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the creation of the QApplication, which reads the variable; a platform already
  // chosen is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return ordal::RunBenchmarks<QApplication>(argc, argv);
}
