// The import and export commands of the payroll and batch account-opening windows over the
// Excel, old DBF and text operators, driven through the windows: records, totals and the
// modified mark after each, and the files they write read back.

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "datafiles/port_file_info.h"
#include "documents/batch_opening_window.h"
#include "documents/payroll_window.h"
#include "documents/port_commands.h"
#include "documents/staged_import_command.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "payroll_test_support.h"
#include "records/currency.h"
#include "scripted_prompter.h"
#include "widgets/prompter.h"
#include "window_fixture.h"
#include "wire_port_support.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Runs the port commands directly on payroll and batch windows, without a main window, and checks
// records, totals, the modified mark and the files written. A test scripts the file dialog with
// AnswerPortDialog(), calls RunPortCommand() with a command name and reads the table back through
// Records(), which joins a record's fields with bars. Findings go to the fixture's reviewer, where
// reviewAnswer_ decides whether the good rows are stored. Several tests feed an exported file into
// a second window, so that writing and reading check each other. A scripted dialog answer stays in
// force until the next one.
const QList<QByteArray> kPayrollFields = {"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct",
                                          "xTrxTxt", "xEacBnk", "xEacCty"};

// A header and three rows that each test something: an account with a space and a hyphen, a zero
// amount, and an account stored as a number. The first row ends after five of seven cells and the
// last has empty cells in the middle, so missing and null values are covered too.
QJsonArray payrollSheet() {
  return {QJsonArray{"户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行",
                     "其他行账户开户地"},
          QJsonArray{"张三", "6225 0000-1111", 1234.5, "R1", "工资"},
          QJsonArray{"李四", "62250002", 0},  // no amount: left out
          QJsonArray{"王五", 62250003, 0.25, QJsonValue(), QJsonValue(), "建行", "深圳"}};
}

// What the import makes of payrollSheet(): the account is cleaned to 622500001111, the zero row is
// gone, the numeric account is text, and absent cells are empty fields between the bars.
const QStringList kSheetRecords = {QStringLiteral("张三|622500001111|1234.5|R1|工资||"),
                                   QStringLiteral("王五|62250003|0.25|||建行|深圳")};

}  // namespace

// The tests own the windows they create through unique_ptr, unlike windows added to a main window,
// so none is left when cleanup() runs.
class WirePortDataTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.reviewImports = true});
    // One test object serves all the tests, so files recorded by an earlier one would still be in
    // the list.
    opened_.clear();
    // Replaced so that a Yes after an export records the path instead of starting a program on the
    // test machine.
    ReplaceExternalOpener([this](const QString& file) { opened_.append(file); });
  }

  // The opener captures this object and is not covered by End(), so it has to be taken back here.
  void cleanup() {
    ReplaceExternalOpener({});
    End();
  }

  // Follows one sheet through a first import, an appending one, a replacing one and a cancelled
  // one. All run on the same window, so each step's numbers build on the one before.
  void excelImportAddsToTheRecordsAndTheTotal() {
    const QString book = config_->Path(QStringLiteral("pay.xlsx"));
    WriteWorkbook(book, payrollSheet());
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(w->Table(), kPayrollFields), kSheetRecords);
    // 1234.5 + 0.25 = 1234.75; the zero row adds nothing.
    QCOMPARE(w->TotalAmount(), Currency::Parse("1234.75"));
    QVERIFY(w->IsModified());
    // The row left out and the cleaned account are shown for review, not counted in a box.
    QCOMPARE(int(reviewed_.size()), 1);
    // The zero amount gives the one row left out, and the account with the space and the hyphen
    // gives the one warning. A row with a warning is still taken, so two records remain.
    QCOMPARE(reviewed_[0].LeftOutRows(), 1);
    QCOMPARE(reviewed_[0].WarningRows(), 1);
    QCOMPARE(reviewed_[0].TakenRecords(), 2);
    QVERIFY(prompter_->ShownTexts().isEmpty());

    // A second import appends; with 清空现有数据 it replaces.
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    // The dialog answer still holds, so the same sheet is read again: 2 + 2 records and 2 x
    // 1234.75 = 2469.5.
    QCOMPARE(w->GetRecordCount(), 4);
    QCOMPARE(w->TotalAmount(), Currency::Parse("2469.5"));
    AnswerPortDialog(book, true);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(w->Table(), kPayrollFields), kSheetRecords);
    QCOMPARE(w->TotalAmount(), Currency::Parse("1234.75"));
    QCOMPARE(w->GetSummaryText(), QStringLiteral("总笔数: 2  合计金额: 1,234.75"));

    // Cancelled: nothing changes.
    ReplacePortDialog([](PortFileInfo&) { return false; });
    // A cancelled dialog makes the command return false, the same result as a failed read or a
    // refused review.
    QVERIFY(!w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(w->GetRecordCount(), 2);
  }

  // A failed read changes nothing, also when 清空现有数据 was chosen: the old records go only
  // when new ones are stored.
  void failingReadKeepsTheDocumentEvenWhenClearing() {
    const QString book = config_->Path(QStringLiteral("pay.xlsx"));
    WriteWorkbook(book, payrollSheet());
    const QString damaged = config_->Path(QStringLiteral("damaged.xlsx"));
    // The file begins with the signature of a zip archive, which an xlsx file is, so a look at the
    // first bytes alone would let it pass; it must fail when the content is read.
    QVERIFY(WriteBytes(damaged, QByteArrayLiteral("PK\x03\x04 not a workbook")));
    // Both choices run on a window of their own, so the second pass does not depend on what the
    // first one left.
    for (const bool clear : {false, true}) {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(1));
      AnswerPortDialog(book);
      QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
      // The good import has set the mark. Without this reset the last check could not tell whether
      // the failed one touched it.
      w->SetModified(false);
      AnswerPortDialog(damaged, clear);
      QVERIFY(!w->RunPortCommand(QStringLiteral("miExcelTo")));
      QCOMPARE(w->GetRecordCount(), 2);
      QCOMPARE(w->TotalAmount(), Currency::Parse("1234.75"));
      QVERIFY(!w->IsModified());
    }
  }

  // 取消 in the review, or a review with nothing to take, leaves records and total as they
  // were; 导入正确的记录 stores the good rows only.
  void reviewDecidesWhatIsStored() {
    const QString book = config_->Path(QStringLiteral("pay.xlsx"));
    WriteWorkbook(book, payrollSheet());
    const QString bad = config_->Path(QStringLiteral("bad.xlsx"));
    // The header is borrowed from the good sheet, and the rows stop after the amount. The first
    // amount is no number, while the second row is good, so the review has something to take.
    WriteWorkbook(bad, {payrollSheet()[0], QJsonArray{"甲", "1", "abc"}, QJsonArray{"乙", "2", 5}});
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    const QStringList before = Records(w->Table(), kPayrollFields);
    w->SetModified(false);
    // Refusing must have the same effect whether or not clearing was chosen. Both passes compare
    // with the same snapshot, so a record lost or added in the first would also show in the
    // second.
    for (const bool clear : {false, true}) {
      reviewAnswer_ = false;
      AnswerPortDialog(bad, clear);
      QVERIFY(!w->RunPortCommand(QStringLiteral("miExcelTo")));
      QCOMPARE(Records(w->Table(), kPayrollFields), before);
      QCOMPARE(w->TotalAmount(), Currency::Parse("1234.75"));
      QVERIFY(!w->IsModified());
    }
    // The list grows with each review, so back() is the report of the last refused import.
    QCOMPARE(reviewed_.back().ErrorRows(), 1);
    reviewAnswer_ = true;
    // With clearing on and the review accepted, the two old records go and only the good row comes
    // in, which gives the total of 5.
    AnswerPortDialog(bad, true);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(w->Table(), kPayrollFields), QStringList(QStringLiteral("乙|2|5||||")));
    QCOMPARE(w->TotalAmount(), Currency::Parse("5"));
  }

  // Exports an imported sheet, reads the workbook cell by cell, and imports it into a second
  // window. Whatever the export lost or rounded would then show in the records or the total.
  void excelExportReadsBackAndReimports() {
    const QString book = config_->Path(QStringLiteral("pay.xlsx"));
    WriteWorkbook(book, payrollSheet());
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));

    const QString out = config_->Path(QStringLiteral("out.xlsx"));
    AnswerPortDialog(out);
    // The answer has to be queued before the command, which asks its question while it runs.
    prompter_->QueueAnswer(MsgResult::No);  // 导出成功，是否打开Excel查看？
    QVERIFY(w->RunPortCommand(QStringLiteral("miToExcel")));
    QVERIFY(opened_.isEmpty());
    const QJsonArray sheets = ReadWorkbook(out);
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0].toObject()["rows"].toArray();
    // The header and the two stored records; the zero row never reached the table and so cannot
    // come out again.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].toArray()[0].toString(), QStringLiteral("张三"));
    QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("622500001111"));
    QCOMPARE(rows[1].toArray()[2].toDouble(), 1234.5);
    QCOMPARE(rows[2].toArray()[6].toString(), QStringLiteral("深圳"));

    std::unique_ptr<PayrollWindow> back(NewLaiPanWindow(0));
    AnswerPortDialog(out);
    QVERIFY(back->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(back->Table(), kPayrollFields), kSheetRecords);
    QCOMPARE(back->TotalAmount(), w->TotalAmount());

    // 是 hands the workbook to the system's handler.
    AnswerPortDialog(out);
    prompter_->QueueAnswer(MsgResult::Yes);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToExcel")));
    // The earlier export was answered with No and left the list empty, so the single entry belongs
    // to this one.
    QCOMPARE(opened_, QStringList{out});
    // An export changes nothing in the window.
    QCOMPARE(w->GetRecordCount(), 2);
  }

  // Imports the old table, exports it, and reads the export into a second window. That window then
  // has to withstand a damaged file and a refused review without a change.
  void oldDbfImportAndExportRoundTrip() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    QVERIFY(w->RunPortCommand(QStringLiteral("miDbfTo")));
    const QList<QByteArray> fields = {"xEacNam", "xEacNbr", "xTrxAmt"};
    const QStringList read = Records(w->Table(), fields);
    // Tom's negative amount keeps his record out; the deleted record is named as left out.
    QCOMPARE(read, QStringList({QStringLiteral("张三|12345678|1234.56"),
                                QStringLiteral("李四|1234567890123456|0.01"),
                                QStringLiteral("王五|1234567807|12345678.91")}));
    // Raw values count ten-thousandths: 1234.56 + 0.01 + 12345678.91 = 12346913.48, which is
    // 123469134800.
    QCOMPARE(w->TotalAmount(), Currency::FromRaw(123469134800));
    QVERIFY(w->IsModified());
    QCOMPARE(int(reviewed_.size()), 1);
    QCOMPARE(reviewed_[0].TakenRecords(), 3);
    // The negative amount is the row in error and the deleted record the one left out. Neither
    // belongs to the three taken.
    QCOMPARE(reviewed_[0].ErrorRows(), 1);
    QCOMPARE(reviewed_[0].LeftOutRows(), 1);
    QCOMPARE(reviewed_[0].WarningRows(), 2);
    QVERIFY(prompter_->ShownTexts().isEmpty());

    const QString out = config_->Path(QStringLiteral("out.dbf"));
    AnswerPortDialog(out);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToDBF")));
    QVERIFY(QFile::exists(out));

    // Into a window that already holds records: appended, total added; then replaced. What
    // the system wrote reads back without a finding, so without a review.
    reviewed_.clear();
    // The second window is of kind 1, so a file exported from a payroll window is also shown to
    // fit a withholding window.
    std::unique_ptr<PayrollWindow> back(NewLaiPanWindow(1));
    AnswerPortDialog(out);
    QVERIFY(back->RunPortCommand(QStringLiteral("miDbfTo")));
    QVERIFY(back->RunPortCommand(QStringLiteral("miDbfTo")));
    // Two imports of three records each, with a total twice that of the first window.
    QCOMPARE(back->GetRecordCount(), 6);
    QCOMPARE(back->TotalAmount(), w->TotalAmount() + w->TotalAmount());
    AnswerPortDialog(out, true);
    QVERIFY(back->RunPortCommand(QStringLiteral("miDbfTo")));
    QCOMPARE(Records(back->Table(), fields), read);
    QCOMPARE(back->TotalAmount(), w->TotalAmount());
    // Covers the three imports since the list was cleared: a single finding in the exported file
    // would have left a report here.
    QVERIFY(reviewed_.empty());

    // A file that is not a DBF table is refused and changes nothing, also with 清空现有数据;
    // so does 取消 in the review.
    const QString bad = config_->Path(QStringLiteral("bad.dbf"));
    QVERIFY(WriteBytes(bad, QByteArray("not a table")));
    back->SetModified(false);
    AnswerPortDialog(bad, true);
    QVERIFY(!back->RunPortCommand(QStringLiteral("miDbfTo")));
    QCOMPARE(Records(back->Table(), fields), read);
    QCOMPARE(back->TotalAmount(), w->TotalAmount());
    QVERIFY(!back->IsModified());
    // The old table has three good rows to offer, so it is the refusal and not a lack of records
    // that keeps the window as it was.
    reviewAnswer_ = false;
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"), true);
    QVERIFY(!back->RunPortCommand(QStringLiteral("miDbfTo")));
    QCOMPARE(Records(back->Table(), fields), read);
    QCOMPARE(back->TotalAmount(), w->TotalAmount());
    QVERIFY(!back->IsModified());
  }

  void oldDbfOpensIntoANewPayrollWindow() {
    // Added before the window is created, so that its agreement list has one entry to offer.
    AddAgreement(kAgreementPayroll, QStringLiteral("A001"), QStringLiteral("工资"), "");
    auto w = std::make_unique<PayrollWindow>();
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    // The old table has findings, so this passes through the review too; reviewAnswer_ is true
    // from Begin() and lets the three good records in.
    QVERIFY(w->OpenOldDBF());
    QCOMPARE(w->Title(),
             QStringLiteral("DBF格式代发代扣文件 " ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    QCOMPARE(w->GetRecordCount(), 3);
    QCOMPARE(w->TotalAmount(), Currency::FromRaw(123469134800));
    QCOMPARE(w->LaiPanKind(), uint8_t(0));
    // Opening differs from the import command here: the window counts as a new file and stays
    // unmodified, while miDbfTo sets the mark.
    QVERIFY(w->IsNewFile());
    QVERIFY(!w->IsModified());
    // The agreement can be picked for the first save.
    QCOMPARE(w->cbCnvNbr->count(), 1);
    // The agreement is listed but not chosen, since opening the table leaves the field empty.
    QCOMPARE(w->cbCnvNbr->currentText(), QString());

    auto cancelled = std::make_unique<PayrollWindow>();
    ReplacePortDialog([](PortFileInfo&) { return false; });
    QVERIFY(!cancelled->OpenOldDBF());
    QCOMPARE(cancelled->GetRecordCount(), 0);
  }

  // Varies the separator together with the window kind, so the text format is tried with tab,
  // comma and bar and in both kinds of window.
  void textImportAndExportRoundTrip_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<char>("separator");
    QTest::newRow("payroll tab") << 0 << '\t';
    QTest::newRow("withholding comma") << 1 << ',';
    QTest::newRow("payroll bar") << 0 << '|';
  }

  void textImportAndExportRoundTrip() {
    QFETCH(int, kind);
    QFETCH(char, separator);
    const QString s = QString(QLatin1Char(separator));
    QString lines = QStringLiteral("甲_1_10.56_R1_奖金___\r\n乙_2_20.00_R2_工资_建行_深圳_\r\n");
    // The underscore stands for the separator in the text above and must therefore not occur in a
    // value. Each of the seven fields is followed by one, the last included, so the line ends in a
    // separator.
    lines.replace(QLatin1Char('_'), s);
    const QString in = config_->Path(QStringLiteral("in.txt"));
    QVERIFY(WriteBytes(in, ToGbk(lines)));
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(kind));
    AnswerPortDialog(in, false, separator);
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    // The amount 20.00 is shown as 20 here, but the export has to write both decimals again for
    // the byte comparison at the end to hold.
    QCOMPARE(Records(w->Table(), kPayrollFields),
             QStringList({QStringLiteral("甲|1|10.56|R1|奖金||"),
                          QStringLiteral("乙|2|20|R2|工资|建行|深圳")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("30.56"));
    QVERIFY(w->IsModified());

    const QString out = config_->Path(QStringLiteral("out.txt"));
    AnswerPortDialog(out, false, separator);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToText")));
    // Compares bytes and not records, so the encoding, the closing separators and the line ends
    // have to come back exactly as they went in.
    QCOMPARE(FileBytes(out), ToGbk(lines));
  }

  // A text file with a bad value is shown for review before anything is stored: cancelling
  // it with 清空现有数据 leaves records and total as they were.
  void failingTextImportWithClearingKeepsTheRecords() {
    const QString in = config_->Path(QStringLiteral("in.txt"));
    QVERIFY(WriteBytes(in, ToGbk(QStringLiteral("甲\t1\t10.56\t\t\t\t\t\r\n"))));
    const QString bad = config_->Path(QStringLiteral("bad.txt"));
    // The first row's amount is not a number and the second row is good, so a report with one
    // problem and one record to take is expected.
    QVERIFY(WriteBytes(bad, ToGbk(QStringLiteral("乙\t2\t不是金额\t\t\t\t\t\r\n"
                                                 "丙\t3\t5\t\t\t\t\t\r\n"))));
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(in);
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    QVERIFY(reviewed_.empty());
    w->SetModified(false);
    AnswerPortDialog(bad, true);
    reviewAnswer_ = false;
    QVERIFY(!w->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(reviewed_.size(), size_t(1));
    QCOMPARE(reviewed_[0].Problems().size(), size_t(1));
    // The finding points to the row and to the column by its title, which is what lets a user find
    // the value in the file.
    QCOMPARE(reviewed_[0].Problems()[0].where.place, QStringLiteral("第1行"));
    QCOMPARE(reviewed_[0].Problems()[0].where.column, QStringLiteral("金额"));
    QCOMPARE(reviewed_[0].TakenRecords(), 1);
    QCOMPARE(Records(w->Table(), {"xEacNam", "xTrxAmt"}), QStringList{QStringLiteral("甲|10.56")});
    QCOMPARE(w->TotalAmount(), Currency::Parse("10.56"));
    QVERIFY(!w->IsModified());
    // Taking the good records replaces them.
    reviewAnswer_ = true;
    // The dialog still answers with the bad file and clearing, so only the changed review answer
    // makes this run store its record.
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(Records(w->Table(), {"xEacNam", "xTrxAmt"}), QStringList{QStringLiteral("丙|5")});
    QCOMPARE(w->TotalAmount(), Currency::Parse("5"));
    // The same with a good file replaces them without a review.
    AnswerPortDialog(in, true);
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(w->GetRecordCount(), 1);
    QCOMPARE(w->TotalAmount(), Currency::Parse("10.56"));
    // Two reports, one for the refused run and one for the accepted run; the good file added none.
    QCOMPARE(reviewed_.size(), size_t(2));
  }

  // Takes a batch window through text and Excel: a text import, an export read back by a second
  // window, a workbook export, and a sheet added to the records already there.
  void batchWindowTextAndExcel() {
    std::unique_ptr<BatchOpeningWindow> w(NewBatchLaiPanWindow());
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/text/batch_two.txt"), false, ',');
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(w->GetRecordCount(), 2);
    QCOMPARE(w->TotalAmount(), Currency::Parse("1234.5"));
    QVERIFY(w->IsModified());
    const QList<QByteArray> fields = {"XCTFIDC", "XCLTNAM", "XTRXAMT", "XNIDRSN"};
    const QStringList imported = Records(w->Table(), fields);

    const QString out = config_->Path(QStringLiteral("batch.txt"));
    // The import used a comma and this export a semicolon, so the separator must come from the
    // dialog's answer and not from the file read before.
    AnswerPortDialog(out, false, ';');
    QVERIFY(w->RunPortCommand(QStringLiteral("miToText")));
    std::unique_ptr<BatchOpeningWindow> back(NewBatchLaiPanWindow());
    AnswerPortDialog(out, false, ';');
    QVERIFY(back->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(Records(back->Table(), fields), imported);
    QCOMPARE(back->TotalAmount(), w->TotalAmount());

    const QString book = config_->Path(QStringLiteral("batch.xlsx"));
    AnswerPortDialog(book);
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToExcel")));
    const QJsonArray rows = ReadWorkbook(book)[0].toObject()["rows"].toArray();
    // The header and two records. The amount is the seventh column, index 6, and is read as a
    // number.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].toArray()[6].toDouble(), 1234.5);

    // A sheet laid out as the import template: its amounts go into the window's total.
    QJsonArray header;
    // The titles are taken from the window's own table, so the sheet follows its columns in number
    // and order.
    for (int i = 0; i < w->Table().FieldCount(); ++i) header.append(w->Table().Field(i).title);
    // The values stand in column order, with the amount 12.5 at index 6. The loop below fills the
    // rest with nulls until the row is as wide as the header.
    QJsonArray person{"CHN",    "P01",         "11010119900307123X",
                      "张三",   "M",           "zs@example.com",
                      12.5,     "13800000000", "1-01",
                      20200101, 20300101,      "N"};
    while (person.size() < header.size()) person.append(QJsonValue());
    const QString sheet = config_->Path(QStringLiteral("batch_in.xlsx"));
    WriteWorkbook(sheet, {header, person});
    AnswerPortDialog(sheet);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    // Clearing is off, so the person is added to the two records from the text file and comes
    // last. The total grows from 1234.5 by 12.5 to 1247.
    QCOMPARE(w->GetRecordCount(), 3);
    QCOMPARE(Records(w->Table(), fields).last(), QStringLiteral("11010119900307123X|张三|12.5|"));
    QCOMPARE(w->TotalAmount(), Currency::Parse("1247"));
  }

 private:
  // Paths handed to the replaced opener, in the order of the calls.
  QStringList opened_;
};

QTEST_MAIN(WirePortDataTest)
#include "wire_port_data_test.moc"
