// The batch account-opening return window: header, the two pages, the status bar following
// the page, sorting both pages alike.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "datafiles/standard_format.h"
#include "dialogs/batch_opening_record_dialog.h"
#include "documents/batch_return_window.h"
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

struct Person {
  const char* name;  // UTF-8
  const char* idCard;
  const char* account;
  const char* reason;  // failed records
};

void appendPeople(RecordTable& table, const QList<Person>& people) {
  const int reason = table.FieldIndex("zErrTxt");
  for (const Person& p : people) {
    table.Append();
    table.SetAsText(table.FieldIndex("zCltNam"), ToGbk(QString::fromUtf8(p.name)));
    table.SetAsText(table.FieldIndex("zCtfIdc"), p.idCard);
    table.SetAsText(table.FieldIndex("zEacNbr"), p.account);
    table.SetAsText(table.FieldIndex("zPsbNbr"), QByteArray("V") + p.account);
    if (reason >= 0) table.SetAsText(reason, ToGbk(QString::fromUtf8(p.reason)));
    table.Post();
  }
}

bool writeReturn(const QString& path, const QList<Person>& succ, const QList<Person>& fail,
                 const QByteArray& number = "CNV001", const QByteArray& day = "46387") {
  RecordTable succTable, failTable;
  DefineBatchHuiPanTable(succTable, true);
  DefineBatchHuiPanTable(failTable, false);
  appendPeople(succTable, succ);
  appendPeople(failTable, fail);
  return testing::WriteReturnFile(
      path, kBatchReturn, succTable, failTable, number,
      {"CnvNbr=" + number, QByteArray("BthNbr=B20261231"),
       ToGbk(QStringLiteral("OpnBrn=深圳分行营业部")), "OpnDat=" + day});
}

const QList<Person> kSucc = {{"王五", "110105199003070017", "6225880100000003", ""},
                             {"张三", "110105194912310011", "6225880100000001", ""},
                             {"李四", "110105198001010032", "6225880100000002", ""}};
const QList<Person> kFail = {{"赵六", "110105199001010010", "", "证件号码有误"},
                             {"孙七", "110105199001010029", "", "客户姓名不符"}};

}  // namespace

class BatchReturnWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(config_.SetUp(QStringLiteral("总部员工开户"), &prompter_));
    path_ = files_.filePath(QStringLiteral("return.bth"));
    QVERIFY(writeReturn(path_, kSucc, kFail));
  }
  void cleanupTestCase() { config_.TearDown(); }
  void init() { prompter_.Clear(); }

  void headerFromTheFile() {
    BatchReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    QCOMPARE(ItemTexts(form.cbCnvNbr), QStringList(QStringLiteral("CNV001")));
    QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("CNV001"));
    QCOMPARE(form.EditCnvNam->text(), QStringLiteral("总部员工开户"));
    QCOMPARE(form.EditBthNbr->text(), QStringLiteral("B20261231"));
    QCOMPARE(form.EditOpnDat->text(), QStringLiteral("2026/12/31"));
    QCOMPARE(form.EditOpnDat->Digits(), QStringLiteral("20261231"));
    QCOMPARE(form.EditOpnBrn->text(), QStringLiteral("深圳分行营业部"));
    for (QLineEdit* edit : {form.EditCnvNam, form.EditBthNbr, form.EditOpnBrn,
                            static_cast<QLineEdit*>(form.EditOpnDat)}) {
      QVERIFY(edit->isReadOnly());
    }
    QCOMPARE(form.cbCnvNbr->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.Title(), path_);
    QVERIFY(!form.IsNewFile());
    QVERIFY(!form.IsModified());
    QCOMPARE(form.GetKindText(), QStringLiteral("批量开户银行返回数据文件"));
    QVERIFY(prompter_.ShownMessages().empty());
  }

  void unregisteredAgreementAndOddDate_data() {
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with a time of day") << QByteArray("39887.625") << "2009/03/15";
    QTest::newRow("no day number") << QByteArray("") << "";
    QTest::newRow("not a number") << QByteArray("15.03.2009") << "";
  }
  void unregisteredAgreementAndOddDate() {
    QFETCH(QByteArray, day);
    QFETCH(QString, shown);
    const QString other = files_.filePath(QStringLiteral("other.bth"));
    QVERIFY(writeReturn(other, kSucc.mid(0, 1), {}, "CNV404", day));
    BatchReturnWindow form;
    QVERIFY(form.DoOpen(other));
    QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("CNV404"));
    QVERIFY(form.EditCnvNam->text().isEmpty());
    QCOMPARE(form.EditOpnDat->Digits(), QString(shown).remove(QLatin1Char('/')));
    if (!shown.isEmpty()) QCOMPARE(form.EditOpnDat->text(), shown);
  }

  void damagedRegistryOnlyCostsTheDescription() {
    config_.CheckDamagedRegistryCostsOnlyTheDescription<BatchReturnWindow>(
        path_, 3, QStringLiteral("总部员工开户"), prompter_, [](BatchReturnWindow& form) {
          QCOMPARE(form.EditBthNbr->text(), QStringLiteral("B20261231"));
        });
  }

  // The older XML form of a return holds its date as text; it shows the same way.
  void olderXmlReturn() {
    const QString xml = files_.filePath(QStringLiteral("older.bth"));
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), xml));
    BatchReturnWindow form;
    QVERIFY(form.DoOpen(xml));
    QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("0755000123"));
    QCOMPARE(form.EditBthNbr->text(), QStringLiteral("B0001"));
    QCOMPARE(form.EditOpnDat->text(), QStringLiteral("2009/03/15"));
    QCOMPARE(form.SuccTable().RecordCount(), 1);
    QCOMPARE(form.FailTable().RecordCount(), 1);
  }

  void pagesAndTheirCounts() {
    BatchReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    QVERIFY(form.IsSuccPageActive());
    QCOMPARE(form.PageControl1->tabText(0), QStringLiteral("成功"));
    QCOMPARE(form.PageControl1->tabText(1), QStringLiteral("失败"));
    QCOMPARE(form.GetDataSet(), &form.SuccTable());
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 3  "));
    QCOMPARE(form.SuccTable().FieldCount(), 4);
    QCOMPARE(form.FailTable().FieldCount(), 5);
    QCOMPARE(form.SuccTable().CurrentRow(), 0);
    QCOMPARE(form.FailTable().CurrentRow(), 0);

    form.show();
    QTabBar* tabs = form.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QVERIFY(!form.IsSuccPageActive());
    QCOMPARE(form.GetDataSet(), &form.FailTable());
    QCOMPARE(form.GetRecordCount(), 2);
    QCOMPARE(form.GetSummaryText(), QStringLiteral("总笔数: 2  "));
    QCOMPARE(ColumnTexts(form.FailTable(), "zErrTxt"),
             QStringList({"证件号码有误", "客户姓名不符"}));
  }

  void emptyFailedPageHasNoData() {
    const QString onlySucc = files_.filePath(QStringLiteral("onlysucc.bth"));
    QVERIFY(writeReturn(onlySucc, kSucc, {}));
    // Only the window: the program withholds 打印 until its reports exist.
    DocumentRegistry::Clear();
    DocumentRegistry::RegisterWindow(4, [] { return new BatchReturnWindow; });
    MainWindow main;
    main.show();
    main.OpenDocument(onlySucc, kKindUndecided);
    auto* form = qobject_cast<BatchReturnWindow*>(main.ActiveChild());
    QVERIFY(form != nullptr);
    QVERIFY(form->HasData());
    form->ShowPage(1);
    QVERIFY(!form->HasData());
    QCOMPARE(main.StatusText(2), QStringLiteral("总笔数: 0  "));
    main.miPrint->trigger();
    QCOMPARE(prompter_.ShownTexts(), QStringList(QStringLiteral("没有需要打印的数据.")));
    main.closeAll();
    DocumentRegistry::Clear();
  }

  void sortingOnePageSortsBoth() {
    BatchReturnWindow form;
    QVERIFY(form.DoOpen(path_));
    testing::ScriptedSort sort;
    IndexInfo& choice = sort.choice;
    const QStringList succByName = {"李四", "王五", "张三"};  // GBK byte order
    form.ShowPage(1);
    choice = IndexInfo{"zCltNam", false, {}, false};
    QVERIFY(form.DoSort());
    QCOMPARE(ColumnTexts(form.FailTable(), "zCltNam"), QStringList({"孙七", "赵六"}));
    QCOMPARE(ColumnTexts(form.SuccTable(), "zCltNam"), succByName);

    // The failure reason exists only on the failed page: the other keeps its order.
    choice = IndexInfo{"zErrTxt", true, "zCltNam", false};
    QVERIFY(form.DoSort());
    QCOMPARE(ColumnTexts(form.FailTable(), "zErrTxt"),
             QStringList({"证件号码有误", "客户姓名不符"}));
    QCOMPARE(ColumnTexts(form.SuccTable(), "zCltNam"), succByName);

    // From the succeeded page, descending by account, then back to the stored order.
    form.ShowPage(0);
    choice = IndexInfo{"zCtfIdc", true, {}, false};
    QVERIFY(form.DoSort());
    QCOMPARE(ColumnTexts(form.SuccTable(), "zCtfIdc"),
             QStringList({"110105199003070017", "110105198001010032", "110105194912310011"}));
    QCOMPARE(ColumnTexts(form.FailTable(), "zCtfIdc"),
             QStringList({"110105199001010029", "110105199001010010"}));
    choice = IndexInfo{};
    QVERIFY(form.DoSort());
    QCOMPARE(ColumnTexts(form.SuccTable(), "zCltNam"), QStringList({"王五", "张三", "李四"}));
    QCOMPARE(ColumnTexts(form.FailTable(), "zCltNam"), QStringList({"赵六", "孙七"}));

    // A cancelled sort changes nothing.
    choice = IndexInfo{"zCltNam", false, {}, false};
    sort.Cancel();
    QVERIFY(!form.DoSort());
    QVERIFY(form.SortInfo.FirstField.isEmpty());
    QCOMPARE(ColumnTexts(form.SuccTable(), "zCltNam"), QStringList({"王五", "张三", "李四"}));
  }

  void statusBarFollowsThePageAtOnce() {
    testing::CheckStatusBarFollowsThePage<BatchReturnWindow>(
        path_, QStringLiteral("批量开户银行返回数据文件"), QStringLiteral("总笔数: 3  "),
        QStringLiteral("总笔数: 2  "), files_.filePath(QStringLiteral("missing.bth")));

    // A return under another extension is refused.
    const QString renamed = files_.filePath(QStringLiteral("return.btk"));
    QVERIFY(QFile::copy(path_, renamed));
    BatchReturnWindow wrong;
    QVERIFY(!wrong.DoOpen(renamed));
    QVERIFY(wrong.FileName().isEmpty());
  }

 private:
  testing::ReturnTestConfig config_;
  QTemporaryDir files_;
  ScriptedPrompter prompter_;
  QString path_;
};

QTEST_MAIN(BatchReturnWindowTest)
#include "batch_return_window_test.moc"
