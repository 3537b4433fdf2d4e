// The record grid over 100 and 1,000,000 payroll records: opening it and scrolling must cost
// about the same at both sizes.
//
//   BM_GridOpen/N     attach the table, lay out and paint the visible rows
//   BM_GridScroll/N   jump to a random record and repaint the visible rows
//   BM_GridWheel/N    one wheel notch (the current record moves) and repaint

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QWheelEvent>

#include <map>
#include <memory>
#include <random>

#include "bench_support.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "widgets/record_grid.h"

namespace {

using ordal::RecordGrid;
using ordal::RecordTable;

// The first call for a size builds its table; later calls return the same one, which lives until
// the program ends. Callers fetch it ahead of their loops, so the fill is not timed, however often
// the library reruns a case.
RecordTable& tableOf(int records) {
  static std::map<int, std::unique_ptr<RecordTable>> tables;
  auto& t = tables[records];
  if (!t) {
    t = std::make_unique<RecordTable>();
    ordal::DefineLaiPanTable(*t);
    ordal::ControlsDisabledScope quiet(t.get());
    const int name = t->FieldIndex("xEacNam");
    const int account = t->FieldIndex("xEacNbr");
    const int amount = t->FieldIndex("xTrxAmt");
    for (int i = 0; i < records; ++i) {
      t->Append();
      t->SetAsText(name, QByteArray("Name") + QByteArray::number(i));
      t->SetAsText(account, QByteArray::number(6225880000000000LL + i));
      t->SetAsText(amount, QByteArray::number(i % 100000) + ".25");
      t->Post();
    }
  }
  return *t;
}

// The cells and the row header have separate viewports, so both are repainted. repaint() paints
// before it returns, while update() would only queue an event that might fall outside the
// iteration.
void paint(RecordGrid& grid) {
  grid.viewport()->repaint();
  grid.verticalHeader()->viewport()->repaint();
}

void BM_GridOpen(benchmark::State& state) {
  RecordTable& table = tableOf(int(state.range(0)));
  for (auto _ : state) {
    // Made and destroyed within the iteration, so the time covers both as well as the painting.
    RecordGrid grid;
    grid.resize(900, 600);
    grid.SetTable(&table);
    grid.show();
    QCoreApplication::processEvents();
    paint(grid);
  }
}
BENCHMARK(BM_GridOpen)->Arg(100)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

void BM_GridScroll(benchmark::State& state) {
  RecordTable& table = tableOf(int(state.range(0)));
  RecordGrid grid;
  grid.resize(900, 600);
  grid.SetTable(&table);
  grid.show();
  QCoreApplication::processEvents();
  std::mt19937 random(7);
  // Both ends are inclusive, hence the - 1; the table must hold at least one record.
  std::uniform_int_distribution<int> row(0, table.RecordCount() - 1);
  for (auto _ : state) {
    table.MoveTo(row(random));
    paint(grid);
  }
}
BENCHMARK(BM_GridScroll)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_GridWheel(benchmark::State& state) {
  RecordTable& table = tableOf(int(state.range(0)));
  RecordGrid grid;
  grid.resize(900, 600);
  grid.SetTable(&table);
  grid.show();
  QApplication::setActiveWindow(&grid);
  grid.setFocus();
  QCoreApplication::processEvents();
  table.First();
  int delta = -120;
  for (auto _ : state) {
    // Turn round at either end so that each notch has a record to move to: of 100 records, row 99
    // sets 120 (up) and row 0 sets -120 (down).
    if (table.CurrentRow() >= table.RecordCount() - 1) delta = 120;
    if (table.CurrentRow() == 0) delta = -120;
    const QPointF at(50, 50);
    // 120 is the angle delta of one standard wheel notch; the pixel delta stays null.
    QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &event);
    paint(grid);
  }
}
BENCHMARK(BM_GridWheel)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is made, so the default must be set
  // first. A value given by the user is kept; an empty one counts as unset.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return ordal::RunBenchmarks<QApplication>(argc, argv);
}
