// The document window base: the close question, find with wrap-around, find next, sort.

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include "scripted_prompter.h"
#include "shell/main_window.h"
#include "shell_test_documents.h"
#include "window_fixture.h"

using namespace ordal;
using ordal::testing::TestDocument;

namespace {

// Shortens the condition lists below. Fields are given by name and not by index, which lets one
// search run over tables with different layouts.
SearchCondition Cond(const char* field, CompareOp op, const QString& value) {
  return SearchCondition{field, op, value};
}

// The base with a total set by hand: only the form of the summary is under test.
class TotalledWindow : public DocumentWindow {
 public:
  // Set directly by the test and returned by the override, through which the base builds its
  // summary text.
  Currency Total;
  Currency TotalAmount() const override { return Total; }
};

}  // namespace

// Each test starts with a new main window holding one document of five records. Searching and
// sorting normally ask through a dialog; the tests put functions in place of both dialogs, and
// messages go to the fixture's prompter.
class FormChildTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.configFolder = false});
    main_ = std::make_unique<MainWindow>();
    main_->show();
    doc_ = new TestDocument(WindowKind::Payroll, true);
    doc_->SetTitle(QStringLiteral("代发1"));
    // Rows 0 and 4 share name and account and differ in the amount, while row 2 shares just the
    // name. The search tests depend on these positions, the sort test on the five distinct
    // amounts.
    doc_->FillTable({{"张三", "111", "10"},
                     {"李四", "222", "30"},
                     {"张三", "333", "20"},
                     {"O'Brien", "444", "5"},
                     {"张三", "111", "40"}});
    main_->AddDocument(doc_);
  }

  void cleanup() {
    // The replacements belong to the class, not to a window, and would reach into the next test if
    // they stayed.
    DocumentWindow::ReplaceSearchDialog({});
    DocumentWindow::ReplaceIndexDialog({});
    End();
  }

  void baseOperations() {
    TotalledWindow base;
    QVERIFY(base.IsNewFile());
    QVERIFY(!base.HasData());
    QCOMPARE(base.GetKindText(), QStringLiteral("未知类型"));
    QCOMPARE(base.GetDataSet(), nullptr);
    // In the base these operations do nothing and report success, whereas a port command it does
    // not know reports failure.
    QVERIFY(base.DoAdd() && base.DoSave() && base.DoCheck());
    QVERIFY(!base.RunPortCommand(QStringLiteral("miExcelTo")) &&
            !base.RunPortCommand(QStringLiteral("miToSKTX")));
    QCOMPARE(base.windowTitle(), QStringLiteral("代发代扣"));
    base.Total = Currency::Parse("-1234.5");
    QCOMPARE(base.GetSummaryText(), QStringLiteral("总笔数: 0  合计金额: -1,234.50"));
    QCOMPARE(base.GetFileStateText(), QStringLiteral("新文件"));
    // The test puts no file at this path. The base merely takes the name, which is enough to turn
    // a new file into an existing one with an empty state text.
    QVERIFY(base.DoOpen(QStringLiteral("/x/a.agf")));
    QVERIFY(!base.IsNewFile());
    QCOMPARE(base.GetFileStateText(), QString());
    base.SetModified(true);
    QCOMPARE(base.GetFileStateText(), QStringLiteral("有改动"));
    base.SetModified(false);
    // With no record table, find and sort do nothing.
    base.DoSearch();
    QVERIFY(!base.DoSort());
    QVERIFY(prompter_->ShownMessages().empty());
  }

  // An answer of -1 means that none is queued, for the row that must not ask. The last column
  // counts the calls of the document's save.
  void closeQuestion_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");  // MsgResult
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("saves");
    QTest::newRow("unchanged: no question") << false << -1 << true << true << 0;
    QTest::newRow("取消 keeps it") << true << int(MsgResult::Cancel) << true << false << 0;
    QTest::newRow("否 closes unsaved") << true << int(MsgResult::No) << true << true << 0;
    QTest::newRow("是 saves and closes") << true << int(MsgResult::Yes) << true << true << 1;
    QTest::newRow("是 with a refused save keeps it")
        << true << int(MsgResult::Yes) << false << false << 1;
  }

  void closeQuestion() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(bool, closes);
    QFETCH(int, saves);
    doc_->SetModified(modified);
    doc_->saveResult = saveWorks;
    if (answer >= 0) prompter_->QueueAnswer(MsgResult(answer));
    // Becomes null when the document is destroyed, so the test can ask about it after the close
    // without touching a dead object.
    QPointer<TestDocument> doc = doc_;
    doc_->SubWindow()->close();
    // Deferred deletions wait for the event loop, to which a test slot does not return in time.
    // They are delivered here by hand; otherwise a closed document would still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(doc.isNull(), closes);
    if (modified) {
      QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("是否保存对 代发1 的修改？")});
      QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Question);
      QCOMPARE(prompter_->ShownMessages()[0].buttons, MsgButtons::YesNoCancel);
    } else {
      QVERIFY(prompter_->ShownMessages().empty());
    }
    // The save counter and the table belong to the document, so they can be read just in the rows
    // where it stays open.
    if (!closes) {
      QCOMPARE(doc->saves, saves);
      QCOMPARE(doc->Table().RecordCount(), 5);  // the data stays
    }
  }

  void aSaveFailingWithAnyErrorKeepsTheWindow() {
    doc_->SetModified(true);
    // The save raises an exception instead of returning false. Closing must catch it, show a
    // second message of kind Error and leave the window open.
    doc_->saveThrows = true;
    prompter_->QueueAnswer(MsgResult::Yes);
    QPointer<TestDocument> doc = doc_;
    doc_->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!doc.isNull());
    QCOMPARE(prompter_->ShownTexts(), (QStringList{QStringLiteral("是否保存对 代发1 的修改？"),
                                                   QStringLiteral("未知错误.")}));
    QCOMPARE(prompter_->ShownMessages()[1].kind, MsgKind::Error);
    // The document is still open and modified when cleanup() runs, so the flag is lowered to keep
    // a further save from throwing.
    doc_->saveThrows = false;
  }

  void findWrapsAroundToTheFirstMatch() {
    // 户名='张三' and 账号='111': rows 0 and 4.
    const SearchConditions wanted = {Cond("xEacNam", CompareOp::Equal, "张三"),
                                     Cond("xEacNbr", CompareOp::Equal, "111")};
    int shown = 0;
    DocumentWindow::ReplaceSearchDialog([&](RecordTable&, SearchConditions& conditions) {
      ++shown;
      conditions = wanted;
      return true;
    });
    RecordTable& table = doc_->Table();
    table.MoveTo(0);
    doc_->DoSearch();
    QCOMPARE(shown, 1);
    // The search begins after the current row: row 0 matches too, yet the first hit from there is
    // row 4.
    QCOMPARE(table.CurrentRow(), 4);
    // The first condition stands bare, and a further one is added as And (...).
    QCOMPARE(doc_->LastFilter, QStringLiteral("xEacNam='张三'And (xEacNbr='111')"));
    QCOMPARE(doc_->SearchConditions, wanted);
    QVERIFY(prompter_->ShownMessages().empty());
    // Past the last match the clerk is told, and asked whether to start from the top.
    const QString atEnd = QStringLiteral("已查找到最后一条符合条件的记录，是否从头开始查找？");
    prompter_->QueueAnswer(MsgResult::No);
    doc_->DoSearchNext();
    QCOMPARE(prompter_->ShownTexts(), QStringList{atEnd});
    QCOMPARE(prompter_->ShownMessages()[0].buttons, MsgButtons::YesNo);
    QCOMPARE(table.CurrentRow(), 4);
    prompter_->Clear();
    prompter_->QueueAnswer(MsgResult::Yes);
    doc_->DoSearchNext();  // from the last match back to the first
    QCOMPARE(table.CurrentRow(), 0);
    // Moving from row 0 to row 4 does not pass the end, so no second question appears and the list
    // of shown texts keeps its single entry.
    doc_->DoSearchNext();
    QCOMPARE(table.CurrentRow(), 4);
    QCOMPARE(prompter_->ShownTexts(), QStringList{atEnd});
    prompter_->QueueAnswer(MsgResult::Yes);
    main_->miSearchNext->trigger();  // the command reaches the same operation
    QCOMPARE(table.CurrentRow(), 0);
  }

  void findWithoutMatchTellsAndStays() {
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      conditions = {Cond("xEacNam", CompareOp::Equal, "王五")};
      return true;
    });
    // A start in the middle makes the last check meaningful: a search that had moved to either end
    // would not be on row 2.
    doc_->Table().MoveTo(2);
    doc_->DoSearch();
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("没有找到相关记录.")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Information);
    QCOMPARE(doc_->Table().CurrentRow(), 2);
  }

  void findComparesAndTakesQuotesLiterally() {
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      conditions = {Cond("xEacNam", CompareOp::Equal, "O'Brien")};
      return true;
    });
    doc_->DoSearch();
    QCOMPARE(doc_->Table().CurrentRow(), 3);
    // The quote in the name is copied unchanged into the filter text, and the match does not
    // suffer from it.
    QCOMPARE(doc_->LastFilter, QStringLiteral("xEacNam='O'Brien'"));

    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      // Rows 1 and 4 reach 30, and row 1 belongs to 李四. The amounts must compare as numbers: as
      // text, 5 comes after 30 and the search would stop at row 3.
      conditions = {Cond("xTrxAmt", CompareOp::GreaterEqual, "30"),
                    Cond("xEacNam", CompareOp::NotEqual, "李四")};
      return true;
    });
    doc_->Table().MoveTo(0);
    doc_->DoSearch();
    QCOMPARE(doc_->Table().CurrentRow(), 4);  // 40 is the only amount >= 30 not 李四's
  }

  void findNextFollowsTheFieldsByNameOnTheOtherTable() {
    // A window with two tables of different layouts searches the one in front.
    RecordTable failed;
    // Here the name is field 1, while in the document's table it is field 0. A search that
    // remembered positions would read the error text, where row 0 holds 李四 as a decoy.
    failed.AddField(FieldDef{"zErrTxt", FieldType::Text, 30, QStringLiteral("错误信息"), 10, {}});
    failed.AddField(FieldDef{"xEacNam", FieldType::Text, 30, QStringLiteral("户名"), 10, {}});
    failed.Open();
    const QList<QPair<QString, QString>> rows = {{"李四", "王五"}, {"账号错", "李四"}};
    for (const auto& [error, name] : rows) {
      failed.Append();
      failed.SetAsText(0, ToGbk(error));
      failed.SetAsText(1, ToGbk(name));
      failed.Post();
    }
    failed.First();
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      conditions = {Cond("xEacNam", CompareOp::Equal, "李四")};
      return true;
    });
    doc_->DoSearch();
    QCOMPARE(doc_->Table().CurrentRow(), 1);
    // Brings the second table to the front without a new search, so DoSearchNext() applies the
    // remembered conditions to it.
    doc_->OtherTable = &failed;
    doc_->DoSearchNext();
    QCOMPARE(failed.CurrentRow(), 1);  // 户名 李四, not the 错误信息 that reads 李四
    QVERIFY(prompter_->ShownMessages().empty());
    // A field the table lacks matches nothing.
    doc_->OtherTable = nullptr;
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      conditions = {Cond("xEacNbr", CompareOp::Equal, "222")};
      return true;
    });
    doc_->DoSearch();
    doc_->OtherTable = &failed;
    doc_->DoSearchNext();
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("没有找到相关记录.")});
    QCOMPARE(failed.CurrentRow(), 1);
  }

  void findNextBeforeAnySearchDoesNothing() {
    doc_->Table().MoveTo(1);
    doc_->DoSearchNext();
    main_->miSearchNext->trigger();
    QCOMPARE(doc_->Table().CurrentRow(), 1);
    QVERIFY(prompter_->ShownMessages().empty());
  }

  void cancelledFindKeepsThePreviousSearch() {
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions& conditions) {
      conditions = {Cond("xEacNbr", CompareOp::Equal, "222")};
      return true;
    });
    doc_->DoSearch();
    QCOMPARE(doc_->Table().CurrentRow(), 1);
    // Returning false stands for a cancelled dialog. The earlier conditions and filter text must
    // survive it, so find next still goes to account 222 in row 1.
    DocumentWindow::ReplaceSearchDialog([](RecordTable&, SearchConditions&) { return false; });
    doc_->Table().MoveTo(3);
    doc_->DoSearch();
    QCOMPARE(doc_->Table().CurrentRow(), 3);
    QCOMPARE(doc_->LastFilter, QStringLiteral("xEacNbr='222'"));
    doc_->DoSearchNext();
    QCOMPARE(doc_->Table().CurrentRow(), 1);
  }

  void sortAndBackToNaturalOrder() {
    IndexInfo next{"xTrxAmt", true, {}, false};
    // The variable is captured by reference, so the later sorts change its value without
    // installing another replacement.
    DocumentWindow::ReplaceIndexDialog([&next](RecordTable&, IndexInfo& info) {
      info = next;
      return true;
    });
    RecordTable& table = doc_->Table();
    QVERIFY(doc_->DoSort());
    QCOMPARE(doc_->SortInfo, next);
    QVERIFY(table.CurrentIndex().has_value());
    QCOMPARE(table.CurrentIndex()->name, QByteArray("MyIndex"));
    QStringList amounts;
    for (int row = 0; row < table.RecordCount(); ++row)
      amounts.append(QString::fromLatin1(table.TextAt(row, 2)));
    // Numeric order: compared as text, 5 would come first in a descending sort.
    QCOMPARE(amounts, (QStringList{"40", "30", "20", "10", "5"}));

    // Two fields: name ascending, amount descending within a name.
    next = IndexInfo{"xEacNam", false, "xTrxAmt", true};
    QVERIFY(doc_->DoSort());
    // Names compare by their GBK bytes: O'Brien, 李四 (C0EE), 张三 (D5C5).
    amounts.clear();
    for (int row = 0; row < table.RecordCount(); ++row)
      amounts.append(QString::fromLatin1(table.TextAt(row, 2)));
    // O'Brien has 5, 李四 30 and 张三 40, 20 and 10. Row 2 is thus the first 张三, as the next line
    // checks.
    QCOMPARE(amounts, (QStringList{"5", "30", "40", "20", "10"}));
    QCOMPARE(FromGbk(table.TextAt(2, 0)), QStringLiteral("张三"));

    // "无" as the first field, even with a second one: the natural order again.
    next = IndexInfo{{}, false, "xTrxAmt", true};
    QVERIFY(doc_->DoSort());
    QVERIFY(!table.CurrentIndex().has_value());
    amounts.clear();
    for (int row = 0; row < table.RecordCount(); ++row)
      amounts.append(QString::fromLatin1(table.TextAt(row, 2)));
    QCOMPARE(amounts, (QStringList{"10", "30", "20", "5", "40"}));

    DocumentWindow::ReplaceIndexDialog([](RecordTable&, IndexInfo&) { return false; });
    QVERIFY(!doc_->DoSort());
    // The cancelled dialog leaves the last accepted choice in place, here the one with the empty
    // first field.
    QCOMPARE(doc_->SortInfo, next);
  }

  void enterMovesToTheNextField() {
    auto* layout = new QVBoxLayout(doc_);
    auto* first = new QLineEdit(doc_);
    auto* second = new QLineEdit(doc_);
    layout->addWidget(first);
    layout->addWidget(second);
    main_->activateWindow();
    first->setFocus();
    // Window activation is asynchronous, so this waits until the focus has arrived. A key sent
    // earlier would not prove where the focus moves.
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
  }

 private:
  // Created anew in init() and handed to the main window. Closing its subwindow can destroy it, so
  // tests that close it watch it through a QPointer.
  TestDocument* doc_ = nullptr;
};

QTEST_MAIN(FormChildTest)
#include "document_window_test.moc"
