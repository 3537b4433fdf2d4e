// 打印... in the main window: each document window opens the preview of its report, with the
// window's title and header values and the active page's records; an empty page says so.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "documents/batch_opening_window.h"
#include "documents/batch_return_window.h"
#include "documents/payroll_return_window.h"
#include "documents/payroll_window.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "report_test_support.h"
#include "return_window_test_support.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text/gbk.h"
#include "text_bytes.h"

using namespace ordal;
using testing::AppendRecord;
using testing::HasLine;
using testing::PdfPages;
using testing::PdfPageSize;

namespace {

// What the preview showed: its caption, and its pages as they print to PDF.
struct Preview {
  // Stays false when no preview opened, which is how the tests on empty pages tell that printing
  // was refused.
  bool shown = false;
  QString caption;
  QString pageSize;
  QStringList pages;
  QString error;
  // QStringList::value gives an empty string for a missing index, so a preview without readable
  // pages fails the text checks instead of reading out of range.
  QString Page() const { return pages.value(0); }
};

// Triggers 打印... and captures the preview it opens, printing the preview's pages to a PDF
// file the way its print button would, then closes it.
Preview PrintThroughTheMenu(MainWindow& main, const QTemporaryDir& dir) {
  // The state is shared because the timer callbacks hold it as well: one still queued when this
  // function returns must find live objects, not a dead stack frame.
  auto result = std::make_shared<Preview>();
  auto armed = std::make_shared<bool>(true);
  const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
  // Calls with the same directory reuse one file name; a PDF left from an earlier call could
  // otherwise be read as this call's output.
  QFile::remove(pdf);
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [result, armed, poll, pdf](int tries) {
    // Once the preview has been handled, or the trigger has returned, a late timer must not touch
    // a dialog that belongs to a later call.
    if (!*armed) return;
    // The cast also gives null when the active modal widget is of another kind, so such a dialog
    // is left alone and polling goes on.
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      // With 500 tries at 10 ms apart the search lasts at least five seconds; after that it stops
      // without rearming and the result keeps shown == false.
      if (tries > 0)
        QTimer::singleShot(10, [poll, tries] {
          // The function may have been emptied while this timer was pending, and calling an empty
          // std::function throws.
          if (*poll) (*poll)(tries - 1);
        });
      return;
    }
    *armed = false;
    result->shown = true;
    result->caption = dialog->windowTitle();
    // The layout is copied from the preview's own printer before painting, so the PDF gets the
    // paper the report chose; the later page size checks depend on that.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(dialog->printer()->pageLayout());
    // The preview asks for its pages through this signal. Emitting it with the PDF printer runs
    // the same painting code that fills the preview.
    emit dialog->paintRequested(&printer);
    // Ends the dialog's modal loop, so that the blocked trigger() below can return.
    dialog->reject();
  };
  // Must be queued before the trigger: the preview runs modally inside it, and only a callback
  // already scheduled can then reach the dialog.
  QTimer::singleShot(0, [poll] {
    if (*poll) (*poll)(500);
  });
  // Returns after the preview has been closed. For an empty page no preview comes up, so it
  // returns with shown still false and the prompter holds the message.
  main.miPrint->trigger();
  *armed = false;
  *poll = nullptr;  // ends the self-reference once no timer holds it
  // The PDF is read only now, when the painting callback has ended and its local printer is
  // destroyed.
  if (result->shown) {
    result->pageSize = PdfPageSize(pdf);
    // A PDF that can't be read leaves no pages but keeps the error, which a test can print when
    // its page check fails.
    if (!PdfPages(pdf, result->pages, result->error)) result->pages.clear();
  }
  return *result;
}

// Splits a combo box text into the separate words a line check takes; runs of spaces leave no
// empty words.
QStringList Words(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Joins fixed labels and split texts into one flat word list, keeping the order of the parts.
QStringList Concat(std::initializer_list<QStringList> parts) {
  QStringList all;
  for (const QStringList& p : parts) all += p;
  return all;
}

// A non-null error makes it a failed record, which also gets the fixed amount 50 in zCprAmt. No
// other test amount is 50, so finding 50.00 on the failed page would mean the wrong field was
// printed.
void AppendPayroll(RecordTable& table, const char* name, const char* account, const char* amount,
                   const char* error = nullptr) {
  QList<QPair<const char*, QString>> values = {
      {"zEacNam", u(name)}, {"zEacNbr", u(account)}, {"zTrxAmt", u(amount)}};
  if (error != nullptr) {
    values.append({"zCprAmt", u("50")});
    values.append({"zErrTxt", u(error)});
  }
  AppendRecord(table, values);
}

// The successes add up to 100 + 200.5 = 300.50 and the failures to 0 + 20 = 20.00. Without
// failures the second table is still defined and written, only with no records.
bool WritePayrollReturn(const QString& path, bool withFailures) {
  RecordTable succ, fail;
  DefineHuiPanTable(succ, true);
  DefineHuiPanTable(fail, false);
  AppendPayroll(succ, "张三", "6225000000000001", "100");
  AppendPayroll(succ, "李四", "6225000000000002", "200.5");
  if (withFailures) {
    AppendPayroll(fail, "赵六", "6225000000000009", "0", "户名不符");
    AppendPayroll(fail, "孙七", "6225000000000008", "20", "账号不存在");
  }
  // The header goes in as raw bytes of key=value, so the Chinese remark is turned into GBK first,
  // while the ASCII entries can stay as they are.
  return testing::WriteReturnFile(
      path, kPayrollReturn, succ, fail, "CNV001",
      {"CnvNbr=CNV001", "CcyNbr=10", "Date=202612", ToGbk(u("PayRmk=十二月工资")), "BthNbr=77"});
}

// The voucher number is derived from the account, "6225880100000003" giving "V6225880100000003",
// so a printed row can be checked for both columns.
void AppendPerson(RecordTable& table, const char* name, const char* idCard, const char* account,
                  const char* reason = nullptr) {
  QList<QPair<const char*, QString>> values = {
      {"zCltNam", u(name)}, {"zCtfIdc", u(idCard)}, {"zEacNbr", u(account)}};
  // A refused person has neither account nor voucher.
  if (*account != 0) values.append({"zPsbNbr", u("V") + u(account)});
  if (reason != nullptr) values.append({"zErrTxt", u(reason)});
  AppendRecord(table, values);
}

// The day is passed as the file's own text: "46387" is expected to print as 2026/12/31, and an
// empty value stands for a file that gives no date.
bool WriteBatchReturn(const QString& path, bool withFailures, const QByteArray& day) {
  RecordTable succ, fail;
  DefineBatchHuiPanTable(succ, true);
  DefineBatchHuiPanTable(fail, false);
  AppendPerson(succ, "王五", "110105199003070017", "6225880100000003");
  AppendPerson(succ, "张三", "110105194912310011", "6225880100000001");
  if (withFailures) AppendPerson(fail, "赵六", "110105199001010010", "", "证件号码有误");
  return testing::WriteReturnFile(
      path, kBatchReturn, succ, fail, "CNV001",
      {"CnvNbr=CNV001", "BthNbr=B20261231", ToGbk(u("OpnBrn=深圳分行营业部")), "OpnDat=" + day});
}

// Sizes in points, 72 to the inch: 595 x 842 is A4 upright, and 1080 x 792 is a sheet 15 inches
// wide and 11 high.
const QString kA4 = QStringLiteral("595 x 842 pts");
const QString kContinuous = QStringLiteral("1080 x 792 pts");

}  // namespace

// The tests share one main window, one prompter and one temporary directory. They stay independent
// because init() empties the recorded messages and cleanup() closes the document windows after
// each test.
class PrintWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(config_.SetUp(u("总部工资"), &prompter_));
    AgreementRegistry& registry = GetCnvList();
    // The second agreement is of the withholding kind, and the withholding row of the data test
    // looks it up by CNV002. Its description is stored as GBK bytes.
    AgreementItem& item = registry.Add();
    item.Kind = kAgreementWithholding;
    item.Description = ToGbk(u("水费代扣"));
    item.SetCurrent("CNV002", "K2");
    registry.Save();
    // Supplies the names that the batch report must print for its codes: CHN, P01 and 2 in their
    // three sections.
    QFile param(AppPaths::ConfigFile(QStringLiteral("Param.ini")));
    QVERIFY(param.open(QIODevice::WriteOnly));
    param.write(
        ToGbk(u("[SYCNRCOD]\r\nCHN=中国\r\n[CICOPTYP]\r\nP01=居民身份证\r\n"
                "[CIVCTCOD]\r\n2=专业技术人员\r\n")));
    param.close();
    // Comes after the file has been written and closed, so tables read from here on see the names
    // above and nothing held from before.
    ResetCodeTables();
    // The registry is emptied before the windows register, and the main window is built only after
    // that, with the document kinds already known.
    DocumentRegistry::Clear();
    RegisterDocumentWindows();
    main_ = std::make_unique<MainWindow>();
    main_->resize(1000, 700);
    main_->show();
  }
  void cleanupTestCase() {
    // The window goes first, while the registry, code tables and configuration it was built on
    // still exist; the teardown then runs backwards through the setup.
    main_.reset();
    DocumentRegistry::Clear();
    ResetCodeTables();
    config_.TearDown();
  }
  // The tests compare the whole list of shown texts, so a message left from the test before would
  // break them.
  void init() { prompter_.Clear(); }
  void cleanup() {
    // Clears the modified mark first, since the tests fill tables they never save and closing
    // should not meet unsaved documents.
    for (DocumentWindow* child : main_->Children()) child->SetModified(false);
    main_->closeAll();
    QCoreApplication::processEvents();
  }

  void payrollAndWithholdingData_data() {
    // CNV001 with its description comes from the shared configuration, CNV002 from initTestCase().
    // Both rows expect the same window class and differ in menu item, agreement and title.
    QTest::addColumn<bool>("withholding");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    QTest::newRow("payroll") << false << u("CNV001") << u("总部工资") << u("代发数据文件");
    QTest::newRow("withholding") << true << u("CNV002") << u("水费代扣") << u("代扣数据文件");
  }

  // The header as the window shows it, the records, their total and count; the period's
  // caption is "代发年月:" for both kinds.
  void payrollAndWithholdingData() {
    QFETCH(bool, withholding);
    QFETCH(QString, number);
    QFETCH(QString, description);
    QFETCH(QString, title);
    (withholding ? main_->miNewDaiKou : main_->miNewDaiFa)->trigger();
    // The cast shows that both menu items open a PayrollWindow, for withholding as well as for
    // payroll.
    auto* form = qobject_cast<PayrollWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    QVERIFY(main_->miPrint->isEnabled());

    // Printed before any record exists: no preview may open, and the one message must be plain
    // information. The messages are then cleared, so that the second print can be checked for
    // silence.
    const Preview empty = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(!empty.shown);
    QCOMPARE(prompter_.ShownTexts(), QStringList{u("没有需要打印的数据.")});
    QCOMPARE(prompter_.ShownMessages()[0].kind, MsgKind::Information);
    prompter_.Clear();

    const int index = form->cbCnvNbr->findText(number);
    QVERIFY(index >= 0);
    form->cbCnvNbr->setCurrentIndex(index);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so the
    // test emits it itself; the next check expects the description to have followed.
    emit form->cbCnvNbr->activated(index);
    QCOMPARE(form->EditCnvNam->text(), description);
    form->cbCcyNbr->setCurrentIndex(0);
    // The text is read from the window instead of being written into the test, so the printed
    // header is compared with what the combo box shows.
    const QString currency = form->cbCcyNbr->currentText();
    QVERIFY(!currency.isEmpty());
    form->EditYear->setText(u("202612"));
    form->EditPayRmk->setText(u("十二月工资"));
    // The amounts add up to 1000 + 2500.5 + 0.5 = 3501.00 over three records. They cover a whole
    // number, one decimal and a value below one, all to be printed with two decimals.
    RecordTable& table = form->Table();
    AppendRecord(table, {{"xEacNam", u("张三")},
                         {"xEacNbr", u("6225000000000001")},
                         {"xTrxAmt", u("1000")},
                         {"xTrxTxt", u("工资")}});
    AppendRecord(
        table,
        {{"xEacNam", u("李四")}, {"xEacNbr", u("6225000000000002")}, {"xTrxAmt", u("2500.5")}});
    AppendRecord(
        table, {{"xEacNam", u("王五")}, {"xEacNbr", u("6225000000000003")}, {"xTrxAmt", u("0.5")}});

    const Preview shown = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(shown.shown);
    QVERIFY(prompter_.ShownMessages().empty());
    QCOMPARE(shown.caption, title);
    // QStringList is empty if the PDF couldn't be read, so the reader's error is given as the
    // failure text.
    QVERIFY2(shown.pages.size() == 1, qPrintable(shown.error));
    QCOMPARE(shown.pageSize, kContinuous);
    const QString page = shown.Page();
    QVERIFY(HasLine(page, {title}));
    QVERIFY(HasLine(page, {u("协议号:"), number, u("协议说明:"), description}));
    QVERIFY2(
        HasLine(page, Concat({{u("币种:")},
                              Words(currency),
                              {u("代发年月:"), u("2026/12"), u("公共摘要:"), u("十二月工资")}})),
        qPrintable(page));
    QVERIFY(HasLine(page, {u("张三"), u("6225000000000001"), u("1,000.00")}));
    QVERIFY(HasLine(page, {u("李四"), u("6225000000000002"), u("2,500.50")}));
    QVERIFY(HasLine(page, {u("合计:"), u("3,501.00"), u("总记录数:"), u("3")}));
  }

  // A period not filled in prints as nothing, not as the mask's lone slash.
  void unfilledPeriodPrintsEmpty() {
    main_->miNewDaiFa->trigger();
    auto* form = qobject_cast<PayrollWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    // The period is left alone and only the remark is set, so its label must be followed directly
    // by the next label.
    form->EditPayRmk->setText(u("补发"));
    AppendRecord(form->Table(), {{"xEacNam", u("张三")}, {"xTrxAmt", u("1")}});
    const Preview shown = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(shown.shown);
    QVERIFY2(HasLine(shown.Page(), {u("代发年月:"), u("公共摘要:"), u("补发")}),
             qPrintable(shown.Page()));
    // Nothing else put into this document holds a slash, so one found anywhere on the page can
    // only come from the period.
    QVERIFY(!shown.Page().contains(QLatin1Char('/')));
  }

  // Each page prints its own table under its own title; the failed report prints the amount
  // that went through and the error, not the original amount.
  void payrollReturn() {
    const QString path = dir_.filePath(QStringLiteral("return.agh"));
    QVERIFY(WritePayrollReturn(path, true));
    // The kind is left undecided in the call; the cast below checks that the file still opened as
    // a payroll return.
    main_->OpenDocument(path, kKindUndecided);
    auto* form = qobject_cast<PayrollReturnWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    QVERIFY(main_->miPrint->isEnabled());
    // Built once and matched against both pages, because the header belongs to the file and does
    // not change with the page.
    const QStringList currencyLine =
        Concat({{u("币种:")},
                Words(form->cbCcyNbr->currentText()),
                {u("代发年月:"), u("2026/12"), u("公共摘要:"), u("十二月工资")}});
    QVERIFY(form->cbCcyNbr->currentText().startsWith(u("10")));

    const Preview succ = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(succ.shown);
    QCOMPARE(succ.caption, u("代发代扣银行返回数据文件(成功)"));
    QCOMPARE(succ.pageSize, kA4);
    QString page = succ.Page();
    QVERIFY(HasLine(page, {u("代发代扣银行返回数据文件(成功)")}));
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001"), u("协议说明:"), u("总部工资")}));
    QVERIFY2(HasLine(page, currencyLine), qPrintable(page));
    QVERIFY(HasLine(page, {u("李四"), u("6225000000000002"), u("200.50")}));
    QVERIFY(HasLine(page, {u("合计:"), u("300.50"), u("总记录数:"), u("2")}));
    QVERIFY(!page.contains(u("赵六")));

    // Page 1 holds the failures. Printing follows the active page, so title, paper and records
    // must all change while the document stays the same.
    form->ShowPage(1);
    const Preview fail = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(fail.shown);
    QCOMPARE(fail.caption, u("代发代扣银行返回数据文件(失败)"));
    QCOMPARE(fail.pageSize, kContinuous);
    page = fail.Page();
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001"), u("协议说明:"), u("总部工资")}));
    QVERIFY(HasLine(page, currencyLine));
    QVERIFY(HasLine(page, {u("孙七"), u("6225000000000008"), u("20.00"), u("账号不存在")}));
    // The record with amount 0 adds nothing to the total but is still counted, hence 20.00 for 2
    // records.
    QVERIFY(HasLine(page, {u("合计:"), u("20.00"), u("总记录数:"), u("2")}));
    QVERIFY(!page.contains(u("50.00")));
    QVERIFY(!page.contains(u("张三")));
    QVERIFY(prompter_.ShownMessages().empty());
  }

  void payrollReturnEmptyPage() {
    const QString path = dir_.filePath(QStringLiteral("allgood.agh"));
    QVERIFY(WritePayrollReturn(path, false));
    main_->OpenDocument(path, kKindUndecided);
    auto* form = qobject_cast<PayrollReturnWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    // The success page of this file has two records; the refusal must come from the active page
    // being empty, not from the whole file.
    form->ShowPage(1);
    const Preview shown = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(!shown.shown);
    QCOMPARE(prompter_.ShownTexts(), QStringList{u("没有需要打印的数据.")});
  }

  // The records as the grid shows them: codes by their names, sex as 男, dates with dashes.
  void batchData() {
    main_->miNewBatch->trigger();
    auto* form = qobject_cast<BatchOpeningWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    QVERIFY(main_->miPrint->isEnabled());
    // Nothing has been entered yet, so this has to end in the message and no preview.
    QVERIFY(!PrintThroughTheMenu(*main_, dir_).shown);
    QCOMPARE(prompter_.ShownTexts(), QStringList{u("没有需要打印的数据.")});
    prompter_.Clear();

    // Values are entered in stored form, codes and dates of eight digits, while the checks expect
    // the displayed form: CHN as 中国, 20200101 as 2020-01-01, 1234.5 as 1,234.50.
    AppendRecord(form->Table(), {{"XCNRCOD", u("CHN")},
                                 {"XCTFTYP", u("P01")},
                                 {"XCTFIDC", u("440301199001011234")},
                                 {"XCLTNAM", u("张三")},
                                 {"XISUDAT", u("20200101")},
                                 {"XVALDAT", u("20400101")},
                                 {"XCLTGND", u("M")},
                                 {"XTRXAMT", u("1234.5")},
                                 {"XCLTMBL", u("13800138000")},
                                 {"XVCTCOD", u("2")}});
    const Preview shown = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(shown.shown);
    QCOMPARE(shown.caption, u("批量开户数据文件"));
    QCOMPARE(shown.pageSize, kA4);
    const QString page = shown.Page();
    QVERIFY(HasLine(page, {u("批量开户数据文件")}));
    QVERIFY2(HasLine(page, {u("中国"), u("居民身份证"), u("440301199001011234"), u("张三"),
                            u("2020-01-01"), u("2040-01-01")}),
             qPrintable(page));
    QVERIFY(HasLine(page, {u("男"), u("1,234.50"), u("13800138000"), u("专业技术人员")}));
    QVERIFY(HasLine(page, {u("合计:"), u("1,234.50"), u("总记录数:"), u("1")}));
  }

  void batchReturn() {
    const QString path = dir_.filePath(QStringLiteral("return.bth"));
    QVERIFY(WriteBatchReturn(path, true, "46387"));
    main_->OpenDocument(path, kKindUndecided);
    auto* form = qobject_cast<BatchReturnWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);

    const Preview succ = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(succ.shown);
    QCOMPARE(succ.caption, u("批量开户银行返回数据文件(成功)"));
    QCOMPARE(succ.pageSize, kA4);
    QString page = succ.Page();
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001")}));
    QVERIFY2(HasLine(page, {u("批次:"), u("B20261231"), u("开户日期:"), u("2026/12/31"),
                            u("开户网点:"), u("深圳分行营业部")}),
             qPrintable(page));
    QVERIFY(HasLine(
        page, {u("王五"), u("110105199003070017"), u("6225880100000003"), u("V6225880100000003")}));
    QVERIFY(HasLine(page, {u("总记录数:"), u("2")}));
    // These records carry no amount, so the report closes with the count alone and must not print
    // a total's label.
    QVERIFY(!page.contains(u("合计:")));

    form->ShowPage(1);
    const Preview fail = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(fail.shown);
    QCOMPARE(fail.caption, u("批量开户银行返回数据文件(失败)"));
    QCOMPARE(fail.pageSize, kContinuous);
    page = fail.Page();
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001"), u("批次:"), u("B20261231"), u("开户日期:"),
                           u("2026/12/31"), u("开户网点:"), u("深圳分行营业部")}));
    // The refused person was written without account and voucher, so the row is matched by name,
    // identity number and reason only.
    QVERIFY(HasLine(page, {u("赵六"), u("110105199001010010"), u("证件号码有误")}));
    QVERIFY(HasLine(page, {u("总记录数:"), u("1")}));
    QVERIFY(!page.contains(u("王五")));
  }

  // An opening date the file does not give prints as nothing; an empty page says so.
  void batchReturnWithoutDateOrFailures() {
    const QString path = dir_.filePath(QStringLiteral("nodate.bth"));
    QVERIFY(WriteBatchReturn(path, false, ""));
    main_->OpenDocument(path, kKindUndecided);
    auto* form = qobject_cast<BatchReturnWindow*>(main_->ActiveChild());
    QVERIFY(form != nullptr);
    const Preview succ = PrintThroughTheMenu(*main_, dir_);
    QVERIFY(succ.shown);
    // With no date the label 开户日期: is followed at once by the next label.
    QVERIFY2(HasLine(succ.Page(), {u("开户日期:"), u("开户网点:"), u("深圳分行营业部")}),
             qPrintable(succ.Page()));
    QVERIFY(!succ.Page().contains(QLatin1Char('/')));

    // The file was written without failures, so its second page is empty and only the message may
    // appear.
    form->ShowPage(1);
    QVERIFY(!PrintThroughTheMenu(*main_, dir_).shown);
    QCOMPARE(prompter_.ShownTexts(), QStringList{u("没有需要打印的数据.")});
  }

 private:
  // Its address is handed to config_ in initTestCase(), so it is declared first and destroyed
  // last.
  ScriptedPrompter prompter_;
  testing::ReturnTestConfig config_;
  QTemporaryDir dir_;
  // Created in initTestCase() and not with the class, because the configuration and the registered
  // windows have to be there before it.
  std::unique_ptr<MainWindow> main_;
};

QTEST_MAIN(PrintWindowTest)
#include "print_window_test.moc"
