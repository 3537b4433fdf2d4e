// The payroll return window: header, pages, totals following the page, sorting both pages.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "datafiles/standard_format.h"
#include "documents/payroll_return_window.h"
#include "records/layouts.h"
#include "return_window_test_support.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text/gbk.h"

using namespace ordal;
using testing::ColumnTexts;
using testing::ItemTexts;

namespace {

// Writes payroll return files and checks what the return window makes of them: header boxes, the
// two record pages, totals and sorting. Rows go through AppendRows into a succeeded and a failed
// table, WriteReturn puts both into one file, and DoOpen reads them back. The main file is written
// once before the first test and then only read; tests that need a different file write or copy
// their own. Each test opens its own window, while the registry and the prompter are shared by the
// whole class.
struct Row {
  const char* name;
  const char* account;
  const char* amount;    // zTrxAmt
  const char* original;  // zCprAmt (failed records)
};

// Serves both layouts. A field the table does not have gives a negative index, so the sign of
// original tells a failed table from a succeeded one and decides whether the original amount and
// the error text are written.
void AppendRows(RecordTable& table, const QList<Row>& rows) {
  const int name = table.FieldIndex("zEacNam");
  const int account = table.FieldIndex("zEacNbr");
  const int amount = table.FieldIndex("zTrxAmt");
  const int original = table.FieldIndex("zCprAmt");
  for (const Row& row : rows) {
    table.Append();
    table.SetAsText(name, ToGbk(QString::fromUtf8(row.name)));
    table.SetAsText(account, row.account);
    table.SetAsText(amount, row.amount);
    if (original >= 0) table.SetAsText(original, row.original);
    if (original >= 0)
      table.SetAsText(table.FieldIndex("zErrTxt"), ToGbk(QStringLiteral("户名不符")));
    table.Post();
  }
}

// Both tables are defined and handed over even when one list is empty, so a file without failed
// records still opens with an empty failed page. The agreement number goes in twice, as an
// argument and in the CnvNbr line, and the two must match.
bool WriteReturn(const QString& path, const QList<Row>& succ, const QList<Row>& fail,
                 const QByteArray& currency = "10", const QByteArray& number = "CNV001") {
  RecordTable succTable, failTable;
  DefineHuiPanTable(succTable, true);
  DefineHuiPanTable(failTable, false);
  AppendRows(succTable, succ);
  AppendRows(failTable, fail);
  return testing::WriteReturnFile(
      path, kPayrollReturn, succTable, failTable, number,
      {"CnvNbr=" + number, "CcyNbr=" + currency, QByteArray("Date=202612"),
       ToGbk(QStringLiteral("PayRmk=十二月工资")), QByteArray("BthNbr=77")});
}

// The accounts end in 3, 1, 2, an order neither ascending nor descending, so the file's own order
// cannot be mistaken for a sorted one. The amounts add up to 300.
const QList<Row> kSucc = {{"张三", "6225000000000003", "100", ""},
                          {"李四", "6225000000000001", "100", ""},
                          {"王五", "6225000000000002", "100", ""}};
// The amounts give 0 + 20 = 20 and the originals 50 + 50 = 100, the two totals of the failed page.
// The equal originals leave a sort by zCprAmt to its second field.
const QList<Row> kFail = {{"赵六", "6225000000000009", "0", "50"},
                          {"孙七", "6225000000000008", "20", "50"}};

QStringList Accounts(const RecordTable& table) { return ColumnTexts(table, "zEacNbr"); }

}  // namespace

class HuiPanFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before all tests. If a check fails here, QTest skips the test functions, so none of
  // them runs without the registry or the file.
  void initTestCase() {
    QVERIFY(config_.SetUp(QStringLiteral("总部工资"), &prompter_));
    path_ = files_.filePath(QStringLiteral("return.agh"));
    QVERIFY(WriteReturn(path_, kSucc, kFail));
  }
  void cleanupTestCase() { config_.TearDown(); }
  // The prompter outlives each test, so it is emptied here to keep one test's messages and answers
  // out of the next.
  void init() { prompter_.Clear(); }

  void totalsFollowThePage() {
    PayrollReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    QVERIFY(form.IsSuccPageActive());
    QCOMPARE(form.GetRecordCount(), 3);
    QCOMPARE(form.TotalAmount(), Currency::FromUnits(300));
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 3  合计金额: 300.00"));
    // GetDataSet hands out the address of the active page's own table, not a copy, so comparing
    // pointers is enough to tell the pages apart.
    QCOMPARE(form.GetDataSet(), &form.SuccTable());

    // The tabs are clicked by position, so the window has to be shown and laid out before tabRect
    // gives a usable place.
    form.show();
    QTabBar* tabs = form.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QVERIFY(!form.IsSuccPageActive());
    QCOMPARE(form.GetDataSet(), &form.FailTable());
    QCOMPARE(form.GetRecordCount(), 2);
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 2  成功金额: 20.00  原始金额: 100.00"));
    QVERIFY(form.HasData());

    // Going back must bring the first summary again, and looking at pages must not mark the
    // document as modified.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 3  合计金额: 300.00"));
    QVERIFY(!form.IsModified());
    QVERIFY(!form.IsNewFile());
    QCOMPARE(form.Title(), path_);
  }

  void headerIsReadOnlyAndFromTheFile() {
    PayrollReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    QCOMPARE(ItemTexts(form.cbCnvNbr), QStringList(QStringLiteral("CNV001")));
    QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("CNV001"));
    // This name comes from the registry set up in initTestCase, found by the agreement number; the
    // header lines of the file carry only the number.
    QCOMPARE(form.EditCnvNam->text(), QStringLiteral("总部工资"));
    QCOMPARE(ItemTexts(form.cbCcyNbr), QStringList(QStringLiteral("10 : 人民币")));
    // The file holds Date=202612; the box shows it with a slash between year and month.
    QCOMPARE(form.EditYear->text(), QStringLiteral("2026/12"));
    QCOMPARE(form.EditPayRmk->text(), QStringLiteral("十二月工资"));
    for (QLineEdit* edit : {form.EditCnvNam, form.EditYear, form.EditPayRmk}) {
      QVERIFY(edit->isReadOnly());
    }
    // QComboBox has no read-only mode, so the boxes are locked in another way: they take no focus,
    // hence no keys, and mouse events pass through them.
    for (QComboBox* box : {form.cbCnvNbr, form.cbCcyNbr}) {
      QCOMPARE(box->focusPolicy(), Qt::NoFocus);
      QVERIFY(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
  }

  void unknownCurrencyAndAgreement() {
    // A return of an agreement this registry does not hold still opens, without description.
    const QString other = files_.filePath(QStringLiteral("other.agh"));
    // One succeeded record, no failed ones, and a currency and an agreement that are both unknown.
    QVERIFY(WriteReturn(other, kSucc.mid(0, 1), {}, "99", "CNV404"));
    PayrollReturnWindow form;
    QVERIFY(form.DoOpen(other));
    // An unknown currency keeps its code and gets 未知 as its name, and the item is still selected.
    QCOMPARE(ItemTexts(form.cbCcyNbr), QStringList(QStringLiteral("99 : 未知")));
    QCOMPARE(form.cbCcyNbr->currentIndex(), 0);
    QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("CNV404"));
    QVERIFY(form.EditCnvNam->text().isEmpty());
    form.ShowPage(1);
    QVERIFY(!form.HasData());
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 0  成功金额: 0.00  原始金额: 0.00"));
  }

  void damagedRegistryOnlyCostsTheDescription() {
    config_.CheckDamagedRegistryCostsOnlyTheDescription<PayrollReturnWindow>(
        path_, 3, QStringLiteral("总部工资"), prompter_, [](PayrollReturnWindow&) {});
  }

  void refusesOtherFiles() {
    const QString renamed = files_.filePath(QStringLiteral("return.agf"));
    // The copy has the same bytes as the file the other tests open, so only the extension can be
    // the reason for the refusal.
    QVERIFY(QFile::copy(path_, renamed));
    PayrollReturnWindow wrongExtension;
    QVERIFY(!wrongExtension.DoOpen(renamed));
    QVERIFY(wrongExtension.FileName().isEmpty());

    const QString damaged = files_.filePath(QStringLiteral("DAMAGED.AGH"));
    QFile source(path_);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile target(damaged);
    QVERIFY(target.open(QIODevice::WriteOnly));
    // Drops the last 40 bytes, so the file ends too early. Both tables must then be empty, with no
    // records left from a partial read.
    target.write(source.readAll().chopped(40));
    // Closing writes out the buffered bytes; before that DoOpen might find less than the test
    // means to give it.
    target.close();
    PayrollReturnWindow form;
    QVERIFY(!form.DoOpen(damaged));
    QCOMPARE(form.SuccTable().RecordCount(), 0);
    QCOMPARE(form.FailTable().RecordCount(), 0);
  }

  void sortingOnePageSortsBoth() {
    PayrollReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    testing::ScriptedSort sort;
    // A reference into sort: assigning to choice sets what the next DoSort will receive.
    IndexInfo& choice = sort.choice;
    form.ShowPage(1);
    // The members are the first field and its descending flag, then the second field and its flag.
    // This one sorts by account, ascending.
    choice = IndexInfo{"zEacNbr", false, {}, false};
    QVERIFY(form.DoSort());
    QCOMPARE(Accounts(form.FailTable()), QStringList({"6225000000000008", "6225000000000009"}));
    QCOMPARE(Accounts(form.SuccTable()),
             QStringList({"6225000000000001", "6225000000000002", "6225000000000003"}));

    // 原始金额 exists only on the failed page: the succeeded page keeps the account order.
    choice = IndexInfo{"zCprAmt", true, "zEacNbr", true};
    QVERIFY(form.DoSort());
    // Both originals are 50, so the second field decides, and descending accounts put 9 before 8.
    QCOMPARE(Accounts(form.FailTable()), QStringList({"6225000000000009", "6225000000000008"}));
    // The succeeded page does not fall back on the second field alone, although it has zEacNbr;
    // that would have given 3, 2, 1.
    QCOMPARE(Accounts(form.SuccTable()),
             QStringList({"6225000000000001", "6225000000000002", "6225000000000003"}));

    // Back to the natural order on both, from the succeeded page.
    form.ShowPage(0);
    // An empty choice means no sorting, which brings back the order of the file: 3, 1, 2 and 9, 8.
    choice = IndexInfo{};
    QVERIFY(form.DoSort());
    QCOMPARE(Accounts(form.SuccTable()),
             QStringList({"6225000000000003", "6225000000000001", "6225000000000002"}));
    QCOMPARE(Accounts(form.FailTable()), QStringList({"6225000000000009", "6225000000000008"}));

    // A cancelled sort changes nothing.
    choice = IndexInfo{"zEacNbr", true, {}, false};
    sort.Cancel();
    QVERIFY(!form.DoSort());
    // The stored choice is still the empty one from the sort before, so the next sort does not
    // start from the cancelled one.
    QVERIFY(form.SortInfo.FirstField.isEmpty());
    QCOMPARE(Accounts(form.SuccTable()),
             QStringList({"6225000000000003", "6225000000000001", "6225000000000002"}));
  }

  void mainWindowOpensItAndFollowsThePage() {
    testing::CheckStatusBarFollowsThePage<PayrollReturnWindow>(
        path_, QStringLiteral("代发代扣银行返回数据文件"),
        QStringLiteral("总笔数: 3  合计金额: 300.00"),
        QStringLiteral("总笔数: 2  成功金额: 20.00  原始金额: 100.00"),
        files_.filePath(QStringLiteral("missing.agh")));
  }

 private:
  testing::ReturnTestConfig config_;
  // QTemporaryDir deletes the folder with all files written into it when the test object is
  // destroyed.
  QTemporaryDir files_;
  ScriptedPrompter prompter_;
  QString path_;
};

QTEST_MAIN(HuiPanFormTest)
#include "payroll_return_window_test.moc"
