// Undo and redo, copy and paste, and the grid's keys and menu, on the real data windows inside
// the main window, as a clerk uses them.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "config/clock.h"
#include "dialogs/payroll_record_dialog.h"
#include "dialogs/payroll_save_dialog.h"
#include "documents/payroll_window.h"
#include "documents/staged_import_command.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "history/history_switch.h"
#include "payroll_test_support.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "widgets/record_grid.h"
#include "window_fixture.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void setClipboard(const QString& text, const QString& html = QString()) {
  auto* data = new QMimeData;
  data->setText(text);
  if (!html.isEmpty()) data->setHtml(html);
  QGuiApplication::clipboard()->setMimeData(data);
}

// The records of the window's table in its current order, "name|account|amount" each.
QStringList records(PayrollWindow& w) {
  QStringList out;
  RecordTable& t = w.Table();
  for (int row = 0; row < t.RecordCount(); ++row)
    out << FromGbk(t.TextAt(row, t.FieldIndex("xEacNam"))) + u'|' +
               FromGbk(t.TextAt(row, t.FieldIndex("xEacNbr"))) + u'|' +
               QString::fromLatin1(t.TextAt(row, t.FieldIndex("xTrxAmt")));
  return out;
}

void selectRows(RecordGrid* grid, const QList<int>& rows) {
  grid->clearSelection();
  for (int row : rows)
    grid->selectionModel()->select(grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

class EditCommandsTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    // Copies of one batch under other names would meet their own payees in the history.
    Begin({.history = false,
           .keylessAgreement = true,
           .reviewImports = true,
           .documentWindows = true});
    clock_ = std::make_unique<FixedClockScope>(
        QDate(2026, 12, 31), QUuid(QStringLiteral("{6f1c2b3a-0000-4000-8000-000000000001}")));
    QVERIFY(ShowMainWindow(1000, 700));
  }

  void cleanup() {
    End();
    clock_.reset();
  }

  // Each kind of change, undone, gives back the saved file byte for byte; redone, the changed
  // records; the modified mark and the total follow.
  void undoAndRedoOfEachChange_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"add", "modify", "delete", "delete_two", "clear", "paste"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void undoAndRedoOfEachChange() {
    QFETCH(QString, name);
    PayrollWindow* w = NewPayrollWindow();
    KeyRecords(*w,
               {{"张三", "6225001", "10"}, {"李四", "6225002", "20.5"}, {"王五", "6225003", "3"}});
    const QString base = config_->Path(QStringLiteral("base.agf"));
    saveAs(*w, base);
    const QByteArray saved = readAll(base);
    QVERIFY(!saved.isEmpty());
    const Currency total = w->TotalAmount();
    QVERIFY(!w->IsModified());

    if (name == "add") {
      KeyRecords(*w, {{"赵六", "6225004", "7"}});
    } else if (name == "modify") {
      w->Table().MoveTo(1);
      OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
        Type(d->editxEacNam, QStringLiteral("李四改"));
        Type(d->editxTrxAmt, QStringLiteral("99"));
        d->btnOk->click();
        d->btnCancel->click();
      });
      QVERIFY(w->DoModify());
    } else if (name == "delete") {
      w->Table().MoveTo(1);
      prompter_->QueueAnswer(MsgResult::Yes);
      main_->actDelete->trigger();
      QCOMPARE(prompter_->ShownTexts().last(), QStringLiteral("确定要删除“李四”这一条数据吗？"));
    } else if (name == "delete_two") {
      selectRows(w->Grid(), {0, 2});
      prompter_->QueueAnswer(MsgResult::Yes);
      main_->actDelete->trigger();
      QCOMPARE(prompter_->ShownTexts().last(), QStringLiteral("确定要删除选中的 2 条数据吗？"));
      QCOMPARE(records(*w), QStringList{QStringLiteral("李四|6225002|20.5")});
    } else if (name == "clear") {
      prompter_->QueueAnswer(MsgResult::Yes);
      main_->actClear->trigger();
    } else if (name == "paste") {
      setClipboard(QStringLiteral("钱七\t6225007\t12.5\r\n孙八\t6225008\t1\r\n"));
      main_->actPaste->trigger();
      QCOMPARE(w->Table().RecordCount(), 5);
    }
    const QStringList changed = records(*w);
    const Currency changedTotal = w->TotalAmount();
    QVERIFY(w->IsModified());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" *")));
    QVERIFY(main_->actUndo->isEnabled());
    QVERIFY(main_->actUndo->text().startsWith(QStringLiteral("撤销")));
    QVERIFY(main_->actUndo->text().size() > 2);  // names what it undoes

    main_->actUndo->trigger();
    QVERIFY(!w->IsModified());
    QVERIFY(!w->windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(w->TotalAmount(), total);
    QVERIFY(main_->actRedo->isEnabled());
    const QString undone = config_->Path(QStringLiteral("undone.agf"));
    saveCopy(*w, undone);
    QCOMPARE(readAll(undone), saved);

    main_->actRedo->trigger();
    QVERIFY(w->IsModified());
    QCOMPARE(records(*w), changed);
    QCOMPARE(w->TotalAmount(), changedTotal);
    if (name == QStringLiteral("clear")) return;  // an empty document is not saved
    // Saving keeps the history: the change can still be undone after it.
    const QString redone = config_->Path(QStringLiteral("redone.agf"));
    saveCopy(*w, redone);
    QVERIFY(!w->IsModified());
    main_->actUndo->trigger();
    QVERIFY(w->IsModified());  // the saved state is now the changed one
    saveCopy(*w, undone);
    QCOMPARE(readAll(undone), saved);
  }

  // The order a save writes is an undo step: undo gives the order before it back and marks
  // the document changed; saved again, the file is the one before the sort, byte for byte.
  void undoOfASortedSaveGivesTheOrderBack() {
    PayrollWindow* w = NewPayrollWindow();
    KeyRecords(*w,
               {{"张三", "6225003", "10"}, {"李四", "6225001", "20.5"}, {"王五", "6225002", "3"}});
    const QString base = config_->Path(QStringLiteral("base.agf"));
    saveAs(*w, base);
    const QByteArray before = readAll(base);
    const QStringList natural = records(*w);
    w->SortInfo.FirstField = "xEacNbr";
    w->ApplySort(&w->Table());
    const QStringList sorted = records(*w);
    QVERIFY(sorted != natural);
    OnDialog<PayrollSaveDialog>([](PayrollSaveDialog* d) {
      QVERIFY(d->cbIndex->isChecked());
      d->btnOk->click();
    });
    QVERIFY(w->DoSave());
    QVERIFY(!w->IsModified());
    QVERIFY(readAll(base) != before);
    QVERIFY(main_->actUndo->isEnabled());
    QVERIFY(main_->actUndo->text().contains(QStringLiteral("排序")));

    main_->actUndo->trigger();
    QVERIFY(w->IsModified());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(records(*w), natural);
    QVERIFY(!w->Table().CurrentIndex());
    QVERIFY(w->SortInfo.FirstField.isEmpty());
    QVERIFY(w->DoSave());  // unsorted: no question
    QCOMPARE(readAll(base), before);
    QVERIFY(!w->IsModified());

    // The sort can be redone; its save is not a step again.
    QVERIFY(main_->actRedo->isEnabled());
    main_->actRedo->trigger();
    QCOMPARE(records(*w), sorted);
    QCOMPARE(w->SortInfo.FirstField, QByteArray("xEacNbr"));
    QVERIFY(w->IsModified());
    OnDialog<PayrollSaveDialog>([](PayrollSaveDialog* d) { d->btnOk->click(); });
    QVERIFY(w->DoSave());
    QVERIFY(!w->IsModified());
    main_->actUndo->trigger();
    QCOMPARE(records(*w), natural);
    QVERIFY(w->IsModified());
    main_->actUndo->trigger();  // the records keyed before
    QVERIFY(w->Table().RecordCount() < 3);
  }

  void pasteFromASpreadsheetGoesThroughTheReview() {
    PayrollWindow* w = NewPayrollWindow();
    // As a spreadsheet puts it on the clipboard: the titles, an account kept as text with its
    // leading zeros, one shown as a number that lost its digits, a line break and a tab
    // inside cells.
    const QString html = QStringLiteral(
        "<html><body><table>"
        "<tr><td>户名</td><td>账号</td><td>金额</td><td>交易摘要</td></tr>"
        "<tr><td>张三</td><td style=\"mso-number-format:'\\@'\">0062250001</td>"
        "<td x:num=\"1234.5\">1,234.50</td><td>一月</td></tr>"
        "<tr><td>李四</td><td x:num>6225000200003333</td><td>7</td><td>奖金</td></tr>"
        "<tr><td>王五</td><td x:num>6.22202E+18</td><td>1</td><td>工资</td></tr>"
        "<tr><td>赵\t六</td><td>62250004</td><td>2</td><td>补<br>发</td></tr>"
        "</table></body></html>");
    setClipboard(QStringLiteral("wrong\ttext"), html);
    main_->actPaste->trigger();
    QCOMPARE(reviewed_.size(), size_t(1));  // the findings were shown before storing
    QStringList names;
    for (const QString& r : records(*w)) names << r.section(u'|', 0, 0);
    QVERIFY(records(*w).contains(QStringLiteral("张三|0062250001|1234.5")));
    QVERIFY(records(*w).contains(QStringLiteral("李四|6225000200003333|7")));
    QVERIFY(!names.contains(QStringLiteral("王五")));  // its account is gone: not taken
    QVERIFY(!names.contains(QStringLiteral("wrong")));
    bool namedRow4 = false;
    for (const ImportProblem& p : reviewed_.front().Problems()) namedRow4 |= p.where.row == 4;
    QVERIFY(namedRow4);
    QCOMPARE(w->TotalAmount(), SumOf(w->Table()));

    // Undo takes the whole paste back.
    main_->actUndo->trigger();
    QCOMPARE(w->Table().RecordCount(), 0);
    QCOMPARE(w->TotalAmount(), Currency());

    // Tab-separated text with quoted cells, no titles: the columns in the window's order.
    setClipboard(QStringLiteral("\"钱\"\"七\"\t6225007\t12.5\r\n孙八\t\"6225008\"\t1\r\n"));
    main_->actPaste->trigger();
    QCOMPARE(records(*w), (QStringList{QStringLiteral("钱\"七|6225007|12.5"),
                                       QStringLiteral("孙八|6225008|1")}));

    // Nothing usable on the clipboard: said, nothing changes.
    prompter_->Clear();
    setClipboard(QString());
    main_->actPaste->trigger();
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("剪贴板中没有可以粘贴的数据.")});
    QCOMPARE(w->Table().RecordCount(), 2);
  }

  void copyThenPasteBackGivesTheSameRecords() {
    PayrollWindow* w = NewPayrollWindow();
    KeyRecords(
        *w, {{"张三", "0062250001", "10"}, {"李四", "6225002", "20.5"}, {"王五", "6225003", "3"}});
    RecordGrid* grid = w->Grid();
    grid->setFocus();
    // Rows picked with the mouse as in any list: a click, then a Ctrl+click.
    const auto rowPoint = [grid](int row) {
      return QPoint(grid->columnViewportPosition(0) + 5, grid->rowViewportPosition(row) + 5);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    QCOMPARE(grid->SelectedRows(), (std::vector<int>{0, 2}));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasHtml());
    QVERIFY(data->text().startsWith(QStringLiteral("户名\t账号\t金额")));
    QVERIFY(data->html().contains(QStringLiteral("0062250001")));

    PayrollWindow* other = NewPayrollWindow();
    main_->actPaste->trigger();
    QCOMPARE(records(*other),
             (QStringList{QStringLiteral("张三|0062250001|10"), QStringLiteral("王五|6225003|3")}));
    QVERIFY(reviewed_.empty());  // nothing to review: stored at once
  }

  void gridKeysAndMouseAskForTheCommands() {
    PayrollWindow* w = NewPayrollWindow();
    KeyRecords(*w, {{"张三", "6225001", "10"}, {"李四", "6225002", "20"}});
    RecordGrid* grid = w->Grid();
    grid->setFocus();
    w->Table().MoveTo(1);

    // Enter and a double click modify the current record; Insert adds one.
    for (const QString& how : {QStringLiteral("enter"), QStringLiteral("double")}) {
      bool shown = false;
      int mode = -1;
      OnDialog<PayrollRecordDialog>(
          [&mode](PayrollRecordDialog* d) {
            mode = d->Mode;
            d->btnCancel->click();
          },
          &shown);
      if (how == QStringLiteral("enter")) {
        QTest::keyClick(grid, Qt::Key_Return);
      } else {
        const QPoint at(grid->columnViewportPosition(0) + 5, grid->rowViewportPosition(1) + 5);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      }
      QTRY_VERIFY(shown);
      QCOMPARE(mode, int(kLaiPanModify));
    }
    bool added = false;
    OnDialog<PayrollRecordDialog>(
        [](PayrollRecordDialog* d) {
          Type(d->editxEacNam, QStringLiteral("王五"));
          Type(d->editxEacNbr, QStringLiteral("6225003"));
          Leave(d->editxEacNbr);
          Type(d->editxTrxAmt, QStringLiteral("1"));
          d->btnOk->click();
          d->btnCancel->click();
        },
        &added);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTRY_VERIFY(added);
    QCOMPARE(w->Table().RecordCount(), 3);

    // Delete asks once, naming the record; 否 keeps it.
    w->Table().MoveTo(0);
    prompter_->QueueAnswer(MsgResult::No);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(prompter_->ShownTexts(),
             QStringList{QStringLiteral("确定要删除“张三”这一条数据吗？")});
    QCOMPARE(w->Table().RecordCount(), 3);

    // The context menu offers the commands; its 删除 deletes the row clicked on.
    QStringList offered;
    QTimer::singleShot(50, [&offered] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      QAction* remove = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        offered << a->text();
        if (a->text().startsWith(QStringLiteral("删除"))) remove = a;
      }
      QVERIFY(remove != nullptr);
      remove->trigger();
      menu->close();
    });
    prompter_->Clear();
    prompter_->QueueAnswer(MsgResult::Yes);
    const QPoint at(grid->columnViewportPosition(0) + 5, grid->rowViewportPosition(1) + 5);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &menuEvent);
    QCOMPARE(offered, (QStringList{"添加(&A)...", "修改(&M)...", "删除(&D)", "复制(&C)", "粘贴(&P)",
                                   "查找(&F)...", "排序(&S)..."}));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList{QStringLiteral("确定要删除“李四”这一条数据吗？")});
    QCOMPARE(w->Table().RecordCount(), 2);
  }

  // Tiling gives every window its whole header and a few grid rows; when the area is too
  // small for that, the windows are cascaded at a useful size instead.
  void tilingKeepsEveryWindowUseful() {
    auto check = [this](int windows, bool expectTiled) {
      for (DocumentWindow* child : main_->Children()) {
        child->SetModified(false);
        child->SubWindow()->close();
      }
      QTRY_COMPARE(main_->Children().size(), 0);
      for (int i = 0; i < windows; ++i) NewPayrollWindow();
      main_->miHoriTile->trigger();
      QRegion covered;
      bool overlap = false;
      for (DocumentWindow* child : main_->Children()) {
        auto* w = qobject_cast<PayrollWindow*>(child);
        QVERIFY(w != nullptr);
        const QRect frame = w->SubWindow()->geometry();
        overlap |= covered.intersects(frame);
        covered += frame;
        QVERIFY2(w->height() >= w->UsefulSize().height(), qPrintable(QString::number(w->height())));
        QVERIFY(w->Grid()->viewport()->height() >= 3 * w->Grid()->RowHeight());
        QVERIFY(w->EditPayRmk->height() >= w->EditPayRmk->minimumSizeHint().height());
      }
      QCOMPARE(!overlap, expectTiled);
    };
    check(2, true);
    check(6, false);
  }

 private:
  void saveAs(PayrollWindow& w, const QString& path) {
    prompter_->QueueFile(path);
    QVERIFY(w.DoSave());
    QVERIFY(!w.IsNewFile());
  }

  // Writes the document as it stands to another file, as 另存为 would.
  void saveCopy(PayrollWindow& w, const QString& path) {
    w.Doc().SetNew(true);
    saveAs(w, path);
  }

  std::unique_ptr<FixedClockScope> clock_;
};

QTEST_MAIN(EditCommandsTest)
#include "edit_commands_test.moc"
