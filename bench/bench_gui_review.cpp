// The review of an import over 1,000 and 100,000 problems: opening it must stay well under a
// second at the larger size, since the table is a model and no row is a widget.
//
//   BM_ReviewOpen/N     build the window from the report, show it, lay out and paint
//   BM_ReviewFilter/N   show only the errors, then everything again, and repaint
//   BM_ReviewSort/N     sort by place descending, then ascending, and repaint

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTableView>

#include <map>

#include "bench_support.h"
#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "formats/import_review_dialog.h"

namespace {

using ordal::ImportReport;
using ordal::ImportReviewDialog;
using ordal::SourcePlace;

// Three problems a row across the columns a real sheet has them in, every kind of finding.
const ImportReport& reportOf(int problems) {
  static std::map<int, ImportReport> reports;
  ImportReport& r = reports[problems];
  if (r.IsEmpty()) {
    for (int i = 0; i < problems; ++i) {
      const int row = 2 + i / 3;
      const int column = 1 + (i * 7) % 23;
      const SourcePlace where{ordal::ExcelCellName(row, column), row, QStringLiteral("账号"),
                              QString()};
      switch (i % 3) {
        case 0:
          r.AddError(where, QString::number(6222021001123456789LL + i),
                     QStringLiteral("数字单元格最多只能保存15位数字，请把该列设置为文本格式"));
          break;
        case 1:
          r.AddWarning(where, QStringLiteral("6222-0210-%1").arg(i),
                       QStringLiteral("62220210%1").arg(i),
                       QStringLiteral("账号中的空格和横线已去掉"));
          break;
        default:
          r.AddLeftOut(where, QStringLiteral("金额为空，该行未导入"));
          break;
      }
    }
    r.SetTaken(problems, ordal::Currency::FromUnits(problems));
  }
  return r;
}

void paint(ImportReviewDialog& d) {
  d.grid->viewport()->repaint();
  QCoreApplication::processEvents();
}

void open(ImportReviewDialog& d) {
  d.resize(1000, 600);
  d.show();
  QCoreApplication::processEvents();
}

void BM_ReviewOpen(benchmark::State& state) {
  const ImportReport& report = reportOf(int(state.range(0)));
  for (auto _ : state) {
    ImportReviewDialog d(report);
    open(d);
    paint(d);
  }
}
BENCHMARK(BM_ReviewOpen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReviewFilter(benchmark::State& state) {
  const ImportReport& report = reportOf(int(state.range(0)));
  ImportReviewDialog d(report);
  open(d);
  for (auto _ : state) {
    d.cbSeverity->setCurrentIndex(1);
    paint(d);
    d.cbSeverity->setCurrentIndex(0);
    paint(d);
  }
}
BENCHMARK(BM_ReviewFilter)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReviewSort(benchmark::State& state) {
  const ImportReport& report = reportOf(int(state.range(0)));
  ImportReviewDialog d(report);
  open(d);
  for (auto _ : state) {
    d.grid->sortByColumn(0, Qt::DescendingOrder);
    paint(d);
    d.grid->sortByColumn(0, Qt::AscendingOrder);
    paint(d);
  }
}
BENCHMARK(BM_ReviewSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return ordal::RunBenchmarks<QApplication>(argc, argv);
}
