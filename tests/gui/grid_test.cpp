/*
 * Drives a RecordGrid and its RecordTable together and checks that each follows the other. A test
 * fills the table or sends mouse, wheel and key events to the grid, then reads back the current
 * record, the selected rows, the model's data and the width of the number strip. Each test starts
 * with a new three-field table that is already attached to a new grid. Tests that need real
 * geometry or focus must first show the grid and wait for its window, because row positions and
 * key handling depend on it.
 */
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "records/record_table.h"
#include "widgets/record_grid.h"

using namespace ordal;

namespace {

// The fifth value of each field is its width in characters, which columnsComeFromTheLayout() turns
// into pixels. The format of field 2 makes "1234.5" show as "1,234.50".
void defineTable(RecordTable& table) {
  table.ClearFields();
  table.AddField({"xEacNam", FieldType::Text, 20, QStringLiteral("户名"), 12, QString()});
  table.AddField({"xEacNbr", FieldType::Text, 30, QStringLiteral("账号"), 20, QString()});
  table.AddField(
      {"xTrxAmt", FieldType::Currency, 0, QStringLiteral("金额"), 14, QStringLiteral("#,##0.00")});
  table.Open();
}

// The table holds GBK bytes, so the name is converted first; account and amount are plain digits
// and go in as they are.
void addRecord(RecordTable& table, const QString& name, const QByteArray& account,
               const QByteArray& amount) {
  table.Append();
  table.SetAsText(0, ToGbk(name));
  table.SetAsText(1, account);
  table.SetAsText(2, amount);
  table.Post();
}

// Values follow from the position: the record at index i is named 户(i+1), has account 6225000+i
// and amount (i+1)*10. Four records therefore hold 10, 20, 30 and 40, already in ascending order.
void fill(RecordTable& table, int count) {
  for (int i = 0; i < count; ++i)
    addRecord(table, QStringLiteral("户%1").arg(i + 1), QByteArray::number(6225000 + i),
              QByteArray::number((i + 1) * 10));
}

// Measured in the grid's own font, so the expected widths hold on any machine.
int numberWidth(const RecordGrid& grid, int n) {
  return QFontMetrics(grid.font()).horizontalAdvance(QString::number(n));
}

// A delta of 120 is one notch, and a negative one moves towards later records. sendEvent()
// delivers at once, so the caller can check the result on its next line.
void wheel(RecordGrid& grid, int delta) {
  const QPointF at(20, 20);
  QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &event);
}

// An x of 3 lies inside the strip even at its smallest width of 11. The y comes from the viewport,
// so this relies on strip and viewport starting at the same height. A row past the end gives a
// point below the last record.
QPoint numberOf(const RecordGrid& grid, int row) {
  return QPoint(3, grid.rowViewportPosition(row) + grid.RowHeight() / 2);
}

QPoint cellOf(const RecordGrid& grid, int row, int column) {
  return QPoint(grid.columnViewportPosition(column) + 4,
                grid.rowViewportPosition(row) + grid.RowHeight() / 2);
}

}  // namespace

class GridTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    table_ = std::make_unique<RecordTable>();
    defineTable(*table_);
    grid_ = std::make_unique<RecordGrid>();
    grid_->SetTable(table_.get());
  }
  // The grid holds a plain pointer to the table, so it has to go first.
  void cleanup() {
    grid_.reset();
    table_.reset();
  }

  void columnsComeFromTheLayout() {
    addRecord(*table_, QStringLiteral("张三"), "6225001", "1234.5");
    const RecordTableModel* m = grid_->Model();
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("户名"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("金额"));
    QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("张三"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("1,234.50"));
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(grid_->editTriggers(), QAbstractItemView::NoEditTriggers);
    const int avg = QFontMetrics(grid_->font()).averageCharWidth();
    // Width is the field's character count times the average character width, plus 4 pixels.
    QCOMPARE(grid_->columnWidth(0), 12 * avg + 4);
    QCOMPARE(grid_->columnWidth(1), 20 * avg + 4);
    QCOMPARE(grid_->columnWidth(2), 14 * avg + 4);
  }

  // The strip is 11 pixels wide plus the width of the highest row number. Going from 9 to 10
  // records adds a digit and must widen it; with no records or with numbers switched off only the
  // 11 remain.
  void indicatorWidthFollowsTheRecordCount() {
    QCOMPARE(grid_->IndicatorWidth(), 11);
    QCOMPARE(grid_->Indicator()->width(), 11);
    fill(*table_, 9);
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 9) + 11);
    addRecord(*table_, QStringLiteral("十"), "1", "1");
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 10) + 11);
    QVERIFY(numberWidth(*grid_, 10) > numberWidth(*grid_, 9));
    grid_->SetShowRowNo(false);
    QCOMPARE(grid_->Indicator()->width(), 11);
    grid_->SetShowRowNo(true);
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 10) + 11);
    table_->Clear();
    QCOMPARE(grid_->Indicator()->width(), 11);
  }

  void rowNumbersFollowTheSortOrder() {
    addRecord(*table_, QStringLiteral("甲"), "1", "10");
    addRecord(*table_, QStringLiteral("乙"), "2", "30");
    addRecord(*table_, QStringLiteral("丙"), "3", "20");
    const RecordTableModel* m = grid_->Model();
    QCOMPARE(m->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(m->headerData(2, Qt::Vertical).toInt(), 3);
    // Sorts on the amount, largest first: 30, 20, 10 gives 乙, 丙, 甲. The numbers belong to the
    // positions and not to the records, so the top row is still 1.
    table_->SetIndex({"MyIndex", {{2, true}}});
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("乙"));
    QCOMPARE(m->data(m->index(1, 0)).toString(), QStringLiteral("丙"));
    QCOMPARE(m->data(m->index(2, 0)).toString(), QStringLiteral("甲"));
    // With three rows the last valid section is 2; one past it must give an empty value and not
    // the number 4.
    QVERIFY(!m->headerData(3, Qt::Vertical).isValid());
  }

  void wheelMovesOneRecordPerNotch() {
    fill(*table_, 20);
    table_->First();
    grid_->show();
    // The wheel acts only when the grid can have the focus, which takes an active window.
    QApplication::setActiveWindow(grid_.get());
    QVERIFY(QTest::qWaitForWindowActive(grid_.get()));
    wheel(*grid_, -120);
    QCOMPARE(table_->CurrentRow(), 1);
    QVERIFY(grid_->hasFocus());
    // Two notches in one event move two records, from 1 to 3.
    wheel(*grid_, -240);
    QCOMPARE(table_->CurrentRow(), 3);
    wheel(*grid_, 60);  // half a notch: nothing yet
    QCOMPARE(table_->CurrentRow(), 3);
    // The second half completes the notch begun above, 60 + 60 = 120, and moves one record back.
    wheel(*grid_, 60);
    QCOMPARE(table_->CurrentRow(), 2);
    wheel(*grid_, 120 * 10);  // stops at the first record
    QCOMPARE(table_->CurrentRow(), 0);
    QCOMPARE(grid_->currentIndex().row(), 0);
  }

  void wheelDoesNothingWithoutFocus() {
    fill(*table_, 5);
    table_->First();
    grid_->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    // A disabled widget cannot take the keyboard focus, so the wheel event finds the grid without
    // it.
    grid_->setEnabled(false);
    wheel(*grid_, -120);
    QCOMPARE(table_->CurrentRow(), 0);
  }

  void windowWheelHandlerComesFirst() {
    fill(*table_, 5);
    table_->First();
    int handled = 0;
    // Returns true on every call because the counter is raised before the comparison. True means
    // the event is used up, so the grid must leave the current record alone.
    grid_->SetWheelHandler([&](QWheelEvent*) { return ++handled > 0; });
    grid_->show();
    QApplication::setActiveWindow(grid_.get());
    QVERIFY(QTest::qWaitForWindowActive(grid_.get()));
    wheel(*grid_, -120);
    QCOMPARE(handled, 1);
    QCOMPARE(table_->CurrentRow(), 0);
  }

  void currentRecordAndCurrentRowFollowEachOther() {
    fill(*table_, 8);
    table_->MoveTo(5);
    QCOMPARE(grid_->currentIndex().row(), 5);
    grid_->setCurrentIndex(grid_->Model()->index(2, 1));
    QCOMPARE(table_->CurrentRow(), 2);
  }

  // Deleting the last of ten records moves the current one back to index 8. Deleting in the middle
  // keeps the index, and the next record slides into it: with 户4 gone, index 3 holds 户5.
  void deletingTheCurrentRecordKeepsGridAndTableTogether() {
    fill(*table_, 10);
    table_->MoveTo(9);
    table_->Delete();
    QCOMPARE(grid_->Model()->rowCount(), 9);
    QCOMPARE(table_->CurrentRow(), 8);
    QCOMPARE(grid_->currentIndex().row(), 8);
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 9) + 11);
    table_->MoveTo(3);
    table_->Delete();
    QCOMPARE(table_->CurrentRow(), 3);
    QCOMPARE(grid_->currentIndex().row(), 3);
    QCOMPARE(grid_->Model()->data(grid_->Model()->index(3, 0)).toString(), QStringLiteral("户5"));
  }

  void accountCellsNotAllDigitsAreRed() {
    addRecord(*table_, QStringLiteral("甲"), "62250012", "1");
    // The fifth character is the letter O, not a zero. Only the account cell turns red; the name
    // in the same row keeps its default colour.
    addRecord(*table_, QStringLiteral("乙"), "6225O012", "1");
    grid_->SetCellColor(AccountCellsInRed());
    const RecordTableModel* m = grid_->Model();
    QVERIFY(!m->data(m->index(0, 1), Qt::ForegroundRole).isValid());
    QCOMPARE(m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
  }

  void aWindowMayShowItsOwnCellTexts() {
    addRecord(*table_, QStringLiteral("甲"), "10", "1");
    // The function replaces the text of every cell, so fields it does not care about must be
    // passed on to DisplayTextAt() to keep their format, as the "1.00" below shows.
    grid_->SetCellText([](const RecordTable& t, int row, int field) {
      return field == 1 ? FromGbk(t.TextAt(row, field)) + QStringLiteral(" : 人民币")
                        : t.DisplayTextAt(row, field);
    });
    const RecordTableModel* m = grid_->Model();
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("10 : 人民币"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("1.00"));
  }

  void disabledControlsEndInOneReset() {
    QSignalSpy resets(grid_->Model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid_->Model(), &QAbstractItemModel::rowsInserted);
    {
      // The inner braces end this scope before the counts are checked. While it lives the model
      // still reports 0 rows; when it ends, one reset brings in all 1000 and no single insert is
      // signalled.
      ControlsDisabledScope quiet(table_.get());
      fill(*table_, 1000);
      QCOMPARE(grid_->Model()->rowCount(), 0);
    }
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(grid_->Model()->rowCount(), 1000);
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 1000) + 11);
  }

  void editedRecordMovingInTheOrderKeepsTheModelInStep() {
    fill(*table_, 4);
    // Ascending by amount. Changing 10 to 35 takes the record from row 0 to row 2, between 30 and
    // 40, and the grid's current row has to go with it.
    table_->SetIndex({"MyIndex", {{2, false}}});
    table_->MoveTo(0);  // amount 10
    table_->Edit();
    table_->SetAsText(2, "35");
    table_->Post();
    const RecordTableModel* m = grid_->Model();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->data(m->index(2, 2)).toString(), QStringLiteral("35.00"));  // 20 30 35 40
    QCOMPARE(m->data(m->index(3, 2)).toString(), QStringLiteral("40.00"));
    QCOMPARE(grid_->currentIndex().row(), 2);
  }

  // A plain click starts a new selection, Shift extends it from the last clicked row and Ctrl
  // switches one row on or off. Ctrl on row 4 takes it out of the selection and still makes it the
  // current record, so the current record need not be a selected one.
  void aClickOnTheNumberSelectsTheRow() {
    QVERIFY(showRecords(10));
    QWidget* numbers = grid_->Indicator();
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, 3));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({3}));
    QCOMPARE(table_->CurrentRow(), 3);
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::ShiftModifier, numberOf(*grid_, 6));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({3, 4, 5, 6}));
    QCOMPARE(table_->CurrentRow(), 6);
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::ControlModifier, numberOf(*grid_, 1));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({1, 3, 4, 5, 6}));
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::ControlModifier, numberOf(*grid_, 4));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({1, 3, 5, 6}));
    QCOMPARE(table_->CurrentRow(), 4);
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, 0));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({0}));
    QCOMPARE(table_->CurrentRow(), 0);
    // below the last record: nothing is picked and nothing moves
    QTest::mouseClick(numbers, Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, 10));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({0}));
    QCOMPARE(table_->CurrentRow(), 0);
  }

  void draggingOverTheNumbersSelectsTheRowsBetween() {
    QVERIFY(showRecords(10));
    QWidget* numbers = grid_->Indicator();
    QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, 5));
    // Built by hand so that it carries the left button as held down, which makes it a drag and not
    // a mere hover.
    QMouseEvent move(QEvent::MouseMove, numberOf(*grid_, 2),
                     numbers->mapToGlobal(numberOf(*grid_, 2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(numbers, &move);
    QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, 2));
    // The drag runs upwards from 5 to 2. The rows are still listed in ascending order, while the
    // current record is the one where the drag ended.
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({2, 3, 4, 5}));
    QCOMPARE(table_->CurrentRow(), 2);
  }

  void cellsSelectWithShiftAndCtrlToo() {
    QVERIFY(showRecords(10));
    QWidget* cells = grid_->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cellOf(*grid_, 1, 1));
    QCOMPARE(table_->CurrentRow(), 1);
    // The click is in another column than the one before; selection goes by whole rows, so the
    // column makes no difference.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, cellOf(*grid_, 4, 0));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({1, 2, 3, 4}));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, cellOf(*grid_, 7, 2));
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({1, 2, 3, 4, 7}));
    QCOMPARE(table_->CurrentRow(), 7);
    QCOMPARE(grid_->indexAt(cellOf(*grid_, 7, 2)), grid_->Model()->index(7, 2));
    QVERIFY(!grid_->indexAt(cellOf(*grid_, 10, 0)).isValid());
  }

  void keysMoveTheCurrentRecordAndExtendTheSelection() {
    QVERIFY(showRecords(100));
    QApplication::setActiveWindow(grid_.get());
    QVERIFY(QTest::qWaitForWindowActive(grid_.get()));
    grid_->setFocus();
    QTest::keyClick(grid_.get(), Qt::Key_Down);
    QCOMPARE(table_->CurrentRow(), 1);
    QTest::keyClick(grid_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({1, 2, 3}));
    QCOMPARE(table_->CurrentRow(), 3);
    // Integer division counts whole rows only; a row cut off at the bottom is not part of a page.
    const int page = grid_->viewport()->height() / grid_->RowHeight();
    QVERIFY(page > 2);
    QTest::keyClick(grid_.get(), Qt::Key_PageDown);
    QCOMPARE(table_->CurrentRow(), 3 + page);
    QTest::keyClick(grid_.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(table_->CurrentRow(), 99);
    // With a page of 8 rows, for example, the top row would be 92 and rows 92 to 99 would be in
    // view.
    QCOMPARE(grid_->TopRow(), 100 - page);  // the last record stands on the last whole row
    QCOMPARE(grid_->rowAt(grid_->rowViewportPosition(99)), 99);
    QTest::keyClick(grid_.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(table_->CurrentRow(), 0);
    QCOMPARE(grid_->TopRow(), 0);
    QTest::keyClick(grid_.get(), Qt::Key_Up);
    QCOMPARE(table_->CurrentRow(), 0);
  }

  // The grid keeps nothing per row: a large table scrolls to its end at once and a click on a
  // number there picks that record.
  void aLargeTableScrollsAndPicksByNumber() {
    {
      // Keeps the grid from being told of each of the 50000 appends; it is refreshed once when the
      // scope ends.
      ControlsDisabledScope quiet(table_.get());
      fill(*table_, 50000);
    }
    // Adds nothing to the records above; it is called for its other steps, going to the first
    // record and showing the grid.
    QVERIFY(showRecords(0));
    table_->MoveTo(40000);
    QVERIFY(grid_->TopRow() <= 40000);
    // The lower edge of the row must lie within the viewport, so the record is wholly visible and
    // not merely begun.
    QVERIFY(grid_->rowViewportPosition(40000) + grid_->RowHeight() <= grid_->viewport()->height());
    const int top = grid_->TopRow();
    QTest::mouseClick(grid_->Indicator(), Qt::LeftButton, Qt::NoModifier, numberOf(*grid_, top));
    QCOMPARE(table_->CurrentRow(), top);
    QCOMPARE(grid_->SelectedRows(), std::vector<int>({top}));
    table_->Last();
    QCOMPARE(grid_->rowAt(grid_->rowViewportPosition(49999)), 49999);
    // The scroll bar counts in rows: at the end its value is the top row, not a pixel offset.
    QCOMPARE(grid_->verticalScrollBar()->maximum(), grid_->TopRow());
    QCOMPARE(grid_->Indicator()->width(), numberWidth(*grid_, 50000) + 11);
  }

  void theWheelOverTheNumbersMovesTheRecord() {
    fill(*table_, 20);
    table_->First();
    grid_->show();
    QApplication::setActiveWindow(grid_.get());
    QVERIFY(QTest::qWaitForWindowActive(grid_.get()));
    // The wheel() helper sends to the viewport only, so the event for the number strip is made
    // here.
    const QPointF at(3, 20);
    QWheelEvent event(at, grid_->Indicator()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_->Indicator(), &event);
    QCOMPARE(table_->CurrentRow(), 1);
  }

 private:
  // Adds `count` records, makes the first current and shows the grid at a size of some rows.
  bool showRecords(int count) {
    // Appends to whatever the table already holds. The result is false if the window does not
    // appear in time, so callers wrap this in QVERIFY.
    fill(*table_, count);
    table_->First();
    grid_->resize(500, 300);
    grid_->show();
    return QTest::qWaitForWindowExposed(grid_.get());
  }

  // Declared before the grid because members are destroyed in reverse order, which again removes
  // the grid first.
  std::unique_ptr<RecordTable> table_;
  std::unique_ptr<RecordGrid> grid_;
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
