// The mapping step of the Excel and text imports, driven through the payroll window: the HR
// system's workbook taken by its titles, the choice kept as a profile and proposed for next
// month's file, a required field without a column refused, the fixed order kept for files in
// the program's own layout.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <vector>

#include "datafiles/port_file_info.h"
#include "documents/batch_opening_window.h"
#include "documents/payroll_window.h"
#include "documents/port_commands.h"
#include "documents/staged_import_command.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "formats/column_mapping_dialog.h"
#include "formats/port_file_choice.h"
#include "payroll_test_support.h"
#include "scripted_prompter.h"
#include "shell_modal.h"
#include "widgets/prompter.h"
#include "window_fixture.h"
#include "wire_port_support.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// The fields that Records() joins with | for comparison, in this order: name, account, amount,
// reference. An empty reference leaves a bar at the end, as in 张三|6222|1|.
const QList<QByteArray> kFields = {"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct"};

// Two title rows, the headings in row 3, two people and a total row. The total says 17999 while
// the two amounts add up to 8000 + 9999.5 = 17999.5, and the first test relies on that difference
// being reported. 工号 and the card numbers are strings, which keeps the leading zeros of 001.
QJsonArray december() {
  return {QJsonArray{"某某公司2026年12月工资表"},
          QJsonArray{"制表：人事部"},
          QJsonArray{"工号", "部门", "姓名", "银行卡号", "应发工资", "扣款", "实发工资", "备注"},
          QJsonArray{"001", "财务部", "张三", "6222000001", 9000, 1000, 8000, QJsonValue()},
          QJsonArray{"002", "研发部", "李四", "6222000002", 12000, 2000.5, 9999.5, "补"},
          QJsonArray{"合计", QJsonValue(), QJsonValue(), QJsonValue(), 21000, 3000.5, 17999}};
}

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// WindowFixture supplies the configuration folder, the prompter and the list of reviewed reports,
// set up and taken down around each test by Begin() and End(). A test prepares the answers for the
// file dialog and the mapping dialog first and runs the port command last, since the command opens
// both dialogs before it returns.
class ColumnMappingDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    // Has to come before the copy, whose target path is taken from the fixture's configuration
    // folder.
    Begin({.reviewImports = true});
    QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"),
                config_->Path(QStringLiteral("Param.ini")));
  }

  void cleanup() { End(); }

  void hrWorkbookByTitlesKeptForNextMonth() {
    const QString book = config_->Path(QStringLiteral("december.xlsx"));
    WriteWorkbook(book, december());
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    bool shown = false;
    WhenShown<ColumnMappingDialog>([&](ColumnMappingDialog* d) {
      shown = true;
      QCOMPARE(d->cbProfile->currentText(), ColumnMappingDialog::ByTitleText());
      // Rows are counted from 1, so the headings below the two title rows are in row 3.
      QCOMPARE(d->spinHeading->value(), 3);
      // The preview shows the first rows as they will be imported.
      QCOMPARE(d->PreviewText(0, u("户名")), u("张三"));
      QCOMPARE(d->PreviewText(0, u("账号")), u("6222000001"));
      QCOMPARE(d->PreviewText(1, u("金额")), u("9999.5"));
      QCOMPARE(d->SourceOf(u("金额")), u("实发工资"));
      QVERIFY(d->lblMessage->text().isEmpty());
      // The clerk takes 工号 as 参考号 too, and keeps the choice.
      d->ChooseColumn(u("参考号"), 1);
      QCOMPARE(d->PreviewText(0, u("参考号")), u("001"));
      d->EditProfileName->setText(u("人事系统工资表"));
      QVERIFY(d->SaveProfile());
      QCOMPARE(d->cbProfile->currentText(), u("人事系统工资表"));
      d->accept();
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    // The checks inside the callback run just when the mapping dialog appears. Without this flag,
    // an import that skipped the dialog would pass over them silently.
    QVERIFY(shown);
    QCOMPARE(Records(w->Table(), kFields),
             QStringList({u("张三|6222000001|8000|001"), u("李四|6222000002|9999.5|002")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("17999.5"));
    // The review lists the columns left over and the total row that disagrees.
    QCOMPARE(int(reviewed_.size()), 1);
    QStringList messages;
    for (const ImportProblem& p : reviewed_[0].Problems()) messages << p.message;
    // Of the eight columns, 姓名, 银行卡号, 实发工资 and 工号 are taken; 部门, 应发工资, 扣款 and 备注 are left over.
    QCOMPARE(messages.filter(u("没有对应的字段")).size(), 4);
    QCOMPARE(messages.filter(u("合计行的金额 17,999.00 与导入的金额合计 17,999.50 不符")).size(),
             1);
    QVERIFY(QFile::exists(config_->Path(u("profiles/payroll/人事系统工资表.txt"))));

    // January: one title row only, the columns moved; the profile is proposed and used.
    const QString next = config_->Path(QStringLiteral("january.xlsx"));
    // The headings now stand in row 2, 工号 has moved from column 1 to 3 and 岗位 is new. The profile
    // can fit only if it remembers titles and not positions, and 003 arriving as the reference
    // proves it.
    WriteWorkbook(next, {QJsonArray{"2027年1月工资表"},
                         QJsonArray{"实发工资", "姓名", "工号", "岗位", "银行卡号"},
                         QJsonArray{100.5, "王五", "003", "司机", "6222000003"}});
    std::unique_ptr<PayrollWindow> jan(NewLaiPanWindow(0));
    AnswerPortDialog(next);
    WhenShown<ColumnMappingDialog>([&](ColumnMappingDialog* d) {
      QCOMPARE(d->cbProfile->currentText(), u("人事系统工资表"));
      QCOMPARE(d->spinHeading->value(), 2);
      QCOMPARE(d->PreviewText(0, u("参考号")), u("003"));
      d->accept();
    });
    QVERIFY(jan->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(jan->Table(), kFields), QStringList{u("王五|6222000003|100.5|003")});
  }

  // Walks through one open dialog: accept with no column for the account, accept with a column
  // used twice, then a valid choice. The first two attempts must leave the dialog on screen,
  // because the last one needs it.
  void requiredFieldWithoutAColumnBlocks() {
    const QString book = config_->Path(QStringLiteral("nocard.xlsx"));
    WriteWorkbook(book, {QJsonArray{"姓名", "部门", "实发工资", "工资卡"},
                         QJsonArray{"张三", "财务", 10, "62220009"}});
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    bool blocked = false;
    WhenShown<ColumnMappingDialog>([&](ColumnMappingDialog* d) {
      QVERIFY(d->lblMessage->text().contains(u("账号")));
      d->accept();
      // Kept in a variable outside the callback so that the test can confirm afterwards that the
      // dialog really appeared and stayed open.
      blocked = d->isVisible();
      QVERIFY(prompter_->ShownTexts().join('\n').contains(u("必填的字段没有对应的栏目：账号")));
      // The same column for two fields is refused too.
      d->ChooseColumn(u("账号"), 3);
      d->accept();
      QVERIFY(d->isVisible());
      // Column 4, 工资卡, was not matched to the account by its title, so it has to be chosen by
      // hand. Its value then shows in the preview before the import runs.
      d->ChooseColumn(u("账号"), 4);
      QCOMPARE(d->PreviewText(0, u("账号")), u("62220009"));
      d->accept();
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QVERIFY(blocked);
    QCOMPARE(Records(w->Table(), kFields), QStringList{u("张三|62220009|10|")});
  }

  void cancelledMappingChangesNothing() {
    const QString book = config_->Path(QStringLiteral("moved.xlsx"));
    WriteWorkbook(book, {QJsonArray{"账号", "户名", "金额"}, QJsonArray{"6222", "张三", 1}});
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    WhenShown<ColumnMappingDialog>([](ColumnMappingDialog* d) { d->reject(); });
    QVERIFY(!w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(w->GetRecordCount(), 0);
    QVERIFY(!w->IsModified());
    // Cancelling the mapping ends the import before a report exists, so there is nothing to review
    // either.
    QVERIFY(reviewed_.empty());
  }

  void fixedOrderStaysAChoice() {
    const QString book = config_->Path(QStringLiteral("moved.xlsx"));
    WriteWorkbook(book, {QJsonArray{"账号", "户名", "金额"}, QJsonArray{"6222", "张三", 1}});
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    WhenShown<ColumnMappingDialog>([](ColumnMappingDialog* d) {
      // Entry 0 is the fixed order and entry 1 the match by title; the numbers passed to
      // importOnce() in the next test rest on this.
      d->cbProfile->setCurrentIndex(0);
      QCOMPARE(d->cbProfile->currentText(), ColumnMappingDialog::FixedOrderText());
      QCOMPARE(d->PreviewText(0, u("户名")), u("6222"));
      QVERIFY(!d->Mapping().IsByTitle());
      d->accept();
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    // The heading row is skipped as row 1, and 账号 lands in 户名: as the clerk chose.
    QCOMPARE(Records(w->Table(), kFields), QStringList{u("6222|张三|1|")});
  }

  // The way the clerk took last (here the fixed order over a file with titles) is offered
  // first the next time; a fresh configuration offers the titles again.
  void theWayTakenLastIsOfferedFirst() {
    QString book = config_->Path(QStringLiteral("moved.xlsx"));
    WriteWorkbook(book, {QJsonArray{"账号", "户名", "金额"}, QJsonArray{"6222", "张三", 1}});
    // Runs one import into a new window and returns the profile index the dialog proposed. A
    // negative argument accepts the proposal as it stands. The result is -2 when the command fails
    // and -1 when the dialog did not appear, so neither can be mistaken for a real index.
    auto importOnce = [&](int choose) {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      AnswerPortDialog(book);
      int offered = -1;
      WhenShown<ColumnMappingDialog>([&](ColumnMappingDialog* d) {
        offered = d->cbProfile->currentIndex();
        if (choose >= 0) d->cbProfile->setCurrentIndex(choose);
        d->accept();
      });
      if (!w->RunPortCommand(QStringLiteral("miExcelTo"))) return -2;
      return offered;
    };
    QCOMPARE(importOnce(0), 1);   // 按标题对应 at first, 按固定列顺序 taken
    QCOMPARE(importOnce(-1), 0);  // then offered first
    QCOMPARE(importOnce(1), 0);
    QCOMPARE(importOnce(-1), 1);
    // Leaves the fixed order as the last choice. The titles offered at the end can then come from
    // the new configuration alone, not from the import before.
    importOnce(0);
    // Resetting first destroys the old folder before the new one is constructed. A plain
    // assignment would do it the other way round.
    config_.reset();
    config_ = std::make_unique<ConfigFolder>();
    QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"),
                config_->Path(QStringLiteral("Param.ini")));
    // The path has to be renewed because the folder changed. importOnce() captures the variable by
    // reference and so uses the new file.
    book = config_->Path(QStringLiteral("moved.xlsx"));
    WriteWorkbook(book, {QJsonArray{"账号", "户名", "金额"}, QJsonArray{"6222", "张三", 1}});
    QCOMPARE(importOnce(-1), 1);
  }

  // The headings match the program's own fields in its own order, so the import goes through
  // without a mapping dialog and none is prepared here. The data row is one cell short, which
  // gives an empty reference.
  void filesInTheProgramsLayoutAskNothing() {
    const QString book = config_->Path(QStringLiteral("template.xlsx"));
    WriteWorkbook(book,
                  {QJsonArray{"户名", "账号", "金额", "参考号"}, QJsonArray{"张三", "6222", 1}});
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(book);
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(w->Table(), kFields), QStringList{u("张三|6222|1|")});
  }

  // The same mapping step serves the batch window. 身份证号 is recognised as 证件号码 and 手机 as 手机号码,
  // though the titles differ from the field names.
  void batchRosterByTitles() {
    const QString book = config_->Path(QStringLiteral("roster.xlsx"));
    WriteWorkbook(book, {QJsonArray{"员工花名册"},
                         QJsonArray{"姓名", "身份证号", "性别", "手机", "证件类型", "国籍", "职业",
                                    "证件到期日期", "是否为其他国家（地区）税收居民"},
                         QJsonArray{"张三", "110101199001011234", "M", "13800000000", "P01", "CHN",
                                    "1-01", "20300101", "N"}});
    std::unique_ptr<BatchOpeningWindow> w(NewBatchLaiPanWindow());
    AnswerPortDialog(book);
    WhenShown<ColumnMappingDialog>([](ColumnMappingDialog* d) {
      QCOMPARE(d->cbProfile->currentText(), ColumnMappingDialog::ByTitleText());
      QCOMPARE(d->spinHeading->value(), 2);
      QCOMPARE(d->PreviewText(0, u("证件号码")), u("110101199001011234"));
      QCOMPARE(d->PreviewText(0, u("手机号码")), u("13800000000"));
      d->accept();
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miExcelTo")));
    QCOMPARE(Records(w->Table(), {"XCLTNAM", "XCTFIDC", "XCLTMBL", "XCNRCOD"}),
             QStringList{u("张三|110101199001011234|13800000000|CHN")});
  }

  void textFileWithAHeadingLine() {
    const QString file = config_->Path(QStringLiteral("hr.txt"));
    // Tab-separated and encoded as GBK. The blank inside the card number is dropped on import,
    // giving 622201, and the 合计 line does not become a record.
    QVERIFY(WriteBytes(file, ToGbk(u("工号\t银行卡号\t姓名\t实发工资\r\n"
                                     "001\t6222 01\t张三\t10.5\r\n合计\t\t\t10.5\r\n"))));
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AnswerPortDialog(file);
    WhenShown<ColumnMappingDialog>([](ColumnMappingDialog* d) {
      QCOMPARE(d->spinHeading->value(), 1);
      QCOMPARE(d->PreviewText(0, u("户名")), u("张三"));
      d->accept();
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miTextTo")));
    QCOMPARE(Records(w->Table(), kFields), QStringList{u("张三|622201|10.5|")});
  }

 private:
};

QTEST_MAIN(ColumnMappingDialogTest)
#include "column_mapping_dialog_test.moc"
