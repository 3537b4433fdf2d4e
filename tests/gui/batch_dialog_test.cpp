/*
 * Drives the batch opening record dialog through its controls and compares what the user would see
 * with what the record table holds. Each test gets a fresh table, builds the dialog on it in Add
 * or Modify mode, fills boxes with the helpers, and presses the OK or Cancel button. Messages go
 * to the scripted prompter instead of the screen, so a test reads them back and clears them
 * between steps. Two views of the data matter: the pending record, which many edits reach at once,
 * and the stored rows, which change only when OK succeeds. Tests that depend on focus must show
 * the dialog and wait for it to become active first.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "config/app_paths.h"
#include "config/settings.h"
#include "dialogs/batch_opening_record_dialog.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "records/record_table.h"
#include "scripted_prompter.h"
#include "text/gbk.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

using Dialog = BatchOpeningRecordDialog;

// Chooses the item of the code as a person would; fails the test when there is none.
void pick(QComboBox* box, const QString& code) {
  // Items are compared by the code cut out of their text, so the wording after the code may change
  // freely. Qt reports an index change only if the index really changes: picking the item that is
  // already current runs no change handler.
  for (int i = 0; i < box->count(); ++i) {
    if (CodeOfItem(box->itemText(i)) == code) {
      box->setCurrentIndex(i);
      return;
    }
  }
  // QFAIL returns from this helper only. The failure is recorded, but the calling test goes on
  // with the box as it was.
  QFAIL(qPrintable(QStringLiteral("%1 has no item %2").arg(box->objectName(), code)));
}

// Moves the focus from one control to another, as Tab does.
void leave(QWidget* from, QWidget* to) {
  // The dialog's checks on leaving a box need a real loss of focus, so the first control must own
  // the focus before the second takes it. That works only in an active window, which is why
  // callers show the dialog and wait for activation beforehand.
  from->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), from);
  to->setFocus(Qt::TabFocusReason);
}

// A person's entries for a record that every check accepts. `resident`: tax resident
// elsewhere, with the panel's entries.
void fillComplete(Dialog& d, bool resident) {
  // The order matters. The category fills the occupation list, so it comes before the occupation;
  // the tax country enables the taxpayer number box, so it comes before the number; the address
  // country decides whether the province can be typed. The identity number has 2 as its 17th
  // digit, which is even and so agrees with the gender F picked here.
  d.editxCltNam->setText(QStringLiteral("张三"));
  pick(d.cbxCnrCod, QStringLiteral("CHN"));
  pick(d.cbxCtfTyp, QStringLiteral("P01"));
  d.editxCtfIdc->setText(QStringLiteral("11010519491231002X"));
  pick(d.cbxCltGnd, QStringLiteral("F"));
  d.editxTrxAmt->setText(QStringLiteral("100"));
  d.editxCltMbl->setText(QStringLiteral("13800000000"));
  pick(d.cbVctCat, QStringLiteral("2"));
  pick(d.cbxVctCod, QStringLiteral("2-02"));
  d.EditValDat->SetDigits(QStringLiteral("20400101"));
  pick(d.cbxOtcFlg, resident ? QStringLiteral("Y") : QStringLiteral("N"));
  // Without residency the panel's boxes are left untouched, so whatever they held before stays in
  // them.
  if (!resident) return;
  pick(d.cbxFtcCnr, QStringLiteral("USA"));
  d.editxFtcIdn->setText(QStringLiteral("123-45-6789"));
  d.EditBthDat->SetDigits(QStringLiteral("19491231"));
  pick(d.cbxBthCnr, QStringLiteral("CHN"));
  d.editxLstNam->setText(QStringLiteral("Zhang"));
  d.editxFstNam->setText(QStringLiteral("San"));
  pick(d.cbxAdrCnr, QStringLiteral("USA"));
  // A combo box has a line edit only while it is editable. This line therefore relies on the USA
  // having been picked just above; with China the province is a closed list.
  d.cbxAdrPvc->lineEdit()->setText(QStringLiteral("California"));
  d.editxAdrCty->setText(QStringLiteral("San Jose"));
  d.editxAdrDtl->setText(QStringLiteral("1 Main St."));
}

// Reads a row of the table as raw GBK bytes, not the pending record. Tests use AsText on the table
// when they want the value that is being edited.
QByteArray text(const RecordTable& t, int row, const char* field) {
  return t.TextAt(row, t.FieldIndex(field));
}

// Appends and posts one complete record, leaving it current. The name is converted to GBK because
// fields hold GBK bytes; the other values are passed as bytes as they are. The identity number has
// 3 as its 17th digit, in agreement with gender M. The tax flag is N and no residency field is
// set.
void addStored(RecordTable& t, const char* occupation, const char* amount) {
  t.Append();
  t.SetAsText(t.FieldIndex("XCLTNAM"), ToGbk(QStringLiteral("李四")));
  t.SetAsText(t.FieldIndex("XCNRCOD"), "CHN");
  t.SetAsText(t.FieldIndex("XCTFTYP"), "P01");
  t.SetAsText(t.FieldIndex("XCTFIDC"), "110105198001010032");
  t.SetAsText(t.FieldIndex("XCLTGND"), "M");
  t.SetAsText(t.FieldIndex("XTRXAMT"), amount);
  t.SetAsText(t.FieldIndex("XCLTMBL"), "13900000000");
  t.SetAsText(t.FieldIndex("XVCTCOD"), occupation);
  t.SetAsInteger(t.FieldIndex("XISUDAT"), 0);
  t.SetAsInteger(t.FieldIndex("XVALDAT"), 20350101);
  t.SetAsText(t.FieldIndex("XOTCFLG"), "N");
  t.Post();
}

// Runs `body` on the modal dialog once it is shown and active; closes it afterwards if the
// body left it open (also when a check in the body failed).
void whenShown(std::function<void(BatchOpeningRecordDialog&)> body) {
  // The timer is queued before the dialog exists and fires inside the dialog's own event loop, so
  // this helper must be called before the blocking call that opens the dialog. The body is
  // captured by value because whenShown has returned by then; the test's locals that the body
  // refers to still live, since the test is waiting in that blocking call.
  QTimer::singleShot(0, [body] {
    auto* d = qobject_cast<BatchOpeningRecordDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      qWarning("no modal dialog");
      return;
    }
    // The check macros fail by returning from the enclosing function. This inner lambda confines
    // that return, so the line that closes the dialog is still reached; otherwise the modal loop
    // would keep running and the test would hang.
    [&] {
      QVERIFY(QTest::qWaitForWindowActive(d));
      body(*d);
    }();
    if (d->isVisible()) d->reject();
  });
}

// Gives the full item text the dialog should show for a code, taken from the same code tables, so
// expectations follow the configuration files. An unknown code or section gives an empty string,
// which some tests check for on purpose.
QString itemOf(const QByteArray& section, const QString& code) {
  for (const QString& item : FillCodeBox(section))
    if (CodeOfItem(item) == code) return item;
  return QString();
}

}  // namespace

// Qt Test runs the private slots: initTestCase once, then init, the test and cleanup for every
// test and every data row. The prompter comes from the fixture base, which Begin and End bracket
// around each run. A slot ending in _data supplies the rows that the slot of the same name
// fetches.
class BatchDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // A failed check here makes Qt Test skip all the tests, which is right, since the dialog's
    // lists come from these files. The copies are in place before the override, so what is loaded
    // afterwards comes from the test's own directory.
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                        dir_.filePath(QStringLiteral("ordal.ini"))));
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"),
                        dir_.filePath(QStringLiteral("Param.ini"))));
    useConfig(dir_.path());
  }
  void cleanupTestCase() {
    // The override, the settings and the code tables are shared by the whole process, so they are
    // put back rather than left pointing at a directory that is about to be removed.
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
    ResetCodeTables();
  }
  void init() {
    // A new table per run keeps rows and edit state from leaking between tests. The layout is
    // defined before Open, and the table starts in Browse state without records.
    Begin({.configFolder = false});
    table_ = std::make_unique<RecordTable>();
    DefineBatchLaiPanTable(*table_);
    table_->Open();
  }
  void cleanup() {
    End();
    table_.reset();
  }

  // Checks the static face of the dialog in both modes: captions, order of labels, initial
  // selections, width limits and whether the tax panel is showing.
  void looksAsTheFormSays() {
    Dialog add(*table_, BatchDialogMode::Add);
    QCOMPARE(add.Heading(), QStringLiteral("增加数据"));
    QCOMPARE(add.btnOk->text(), QStringLiteral("确定"));
    QCOMPARE(add.btnCancel->text(), QStringLiteral("关闭"));
    QStringList labels;
    int stars = 0;
    // Sorts the labels into three kinds: a lone star is counted, a label with a buddy control is
    // collected as a field caption, and the rest are passed over. The comparison below depends on
    // order, and the order is that of the widget tree, so moving a label in the tree changes the
    // result.
    for (QLabel* l : add.ContentArea()->findChildren<QLabel*>()) {
      if (l->text() == u"*")
        ++stars;
      else if (l->buddy() != nullptr)
        labels << l->text();
    }
    QCOMPARE(labels, QStringList({"客户姓名：",
                                  "证件国别：",
                                  "证件类别：",
                                  "证件号码：",
                                  "客户性别：",
                                  "交易金额：",
                                  "电子邮件地址：",
                                  "手机号码：",
                                  "职业：",
                                  "证件签发日期：",
                                  "证件到期日期：",
                                  "是否为其他国家（地区）税收居民：",
                                  "税收居民国（地区）：",
                                  "税收居民国（地区）纳税人识别号：",
                                  "出生日期：",
                                  "出生地：",
                                  "英文/拼音-姓：",
                                  "英文/拼音-名：",
                                  "地址-国家：",
                                  "省：",
                                  "市：",
                                  "详细地址：",
                                  "未取得纳税人识别号的原因："}));
    QCOMPARE(stars, 19);
    auto* forbidden = add.findChild<QLabel*>(QStringLiteral("lblForbidden"));
    QVERIFY(forbidden != nullptr);
    QCOMPARE(forbidden->text(),
             QStringLiteral("录入时禁止使用以下字符及字符组合：&、<、- -、/*、&#"));
    QVERIFY(add.findChild<QLabel*>(QStringLiteral("lblNote"))->wordWrap());

    // The lists are compared with the code tables by length and not by a fixed number, so entries
    // may be added to the configuration without touching this test.
    QCOMPARE(add.cbxCtfTyp->count(), FillCodeBox("CICOPTYP").size());
    QCOMPARE(add.cbxCtfTyp->itemText(0), itemOf("CICOPTYP", QStringLiteral("P01")));
    QCOMPARE(add.cbVctCat->count(), FillCodeBox("CIVCTCOD").size());
    QCOMPARE(add.cbxOtcFlg->count(), 2);
    QCOMPARE(add.cbxCltGnd->itemText(0), QStringLiteral("M : 男"));
    QCOMPARE(add.cbxCltGnd->itemText(1), QStringLiteral("F : 女"));
    for (QComboBox* box : {add.cbxCnrCod, add.cbxCtfTyp, add.cbxCltGnd, add.cbVctCat, add.cbxVctCod,
                           add.cbxOtcFlg, add.cbxNidRsn})
      QCOMPARE(box->currentIndex(), -1);
    // Eight zeros are the blank state of a date box, not a date.
    for (DateMaskEdit* date : {add.EditIsuDat, add.EditValDat, add.EditBthDat})
      QCOMPARE(date->Digits(), QStringLiteral("00000000"));
    // The dialog has not been shown, so isVisible would be false for every child. isHidden tells
    // whether the panel itself was hidden explicitly.
    QVERIFY(add.pnlTax->isHidden());
    // Constructing the dialog in Add mode has already begun a new record.
    QCOMPARE(table_->State(), TableState::Insert);
    QCOMPARE(add.editxCltNam->maxLength(), 198);
    QCOMPARE(add.editxFtcIdn->maxLength(), 50);
    QVERIFY(!add.editxFtcIdn->isEnabled());  // no tax country chosen

    // Ends the record the first dialog had pending, so that addStored can append and post one of
    // its own.
    add.reject();
    addStored(*table_, "2-02", "5");
    Dialog modify(*table_, BatchDialogMode::Modify);
    QCOMPARE(modify.Heading(), QStringLiteral("修改数据"));
    QVERIFY(!modify.pnlTax->isHidden());  // whatever the flag
    QCOMPARE(modify.cbxOtcFlg->currentText(), itemOf("OTCFLAG", QStringLiteral("N")));
    // The stored flag is already N, so picking N at once would change nothing and run no handler.
    // Going to Y first makes the later N a real change, and only that change hides the panel.
    pick(modify.cbxOtcFlg, QStringLiteral("Y"));
    QVERIFY(!modify.pnlTax->isHidden());
    pick(modify.cbxOtcFlg, QStringLiteral("N"));
    QVERIFY(modify.pnlTax->isHidden());
    modify.reject();
  }

  // Pressing 确定 on an empty record and supplying what each message asks for walks the
  // checks in their order, each focusing its control, until the record is stored.
  void checksRunInOrderWithTheirFocus() {
    // The dialog has to be active here, because each step below compares the focused control.
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.editxCltNam);
    // One press of OK: the message it must raise, the control that must then hold the focus, and
    // an action taken before the next press. The action need not satisfy the message; some plant a
    // wrong value for a later check.
    struct Step {
      const char* message;
      QWidget* focus;
      std::function<void()> supply;
    };
    // The expiry date is asked for twice because the first answer fills only the issue date, with
    // 29 February 2023, showing that a missing expiry is reported before an invalid issue date.
    // Month 13 then counts as entered, so the issue date is faulted first and the expiry after it.
    // Setting the issue date back to zeros satisfies its check, so it is optional. The birth date
    // goes from 30 to 29 February 1980, a leap year. Amount, e-mail and province are never asked
    // for.
    const Step steps[] = {
        {"请输入客户姓名.", d.editxCltNam, [&] { d.editxCltNam->setText("Li Si"); }},
        {"请输入证件国别.", d.cbxCnrCod, [&] { pick(d.cbxCnrCod, "HKG"); }},
        {"请输入证件类别.", d.cbxCtfTyp, [&] { pick(d.cbxCtfTyp, "P04"); }},
        {"请输入证件号码.", d.editxCtfIdc, [&] { d.editxCtfIdc->setText("A123"); }},
        {"请输入客户性别.", d.cbxCltGnd, [&] { pick(d.cbxCltGnd, "M"); }},
        {"请输入手机号码.", d.editxCltMbl, [&] { d.editxCltMbl->setText("139"); }},
        {"请输入职业.", d.cbxVctCod, [&] { pick(d.cbVctCat, "3"); }},
        {"请输入证件到期日期.", d.EditValDat, [&] { d.EditIsuDat->SetDigits("20230229"); }},
        {"请输入证件到期日期.", d.EditValDat, [&] { d.EditValDat->SetDigits("20231301"); }},
        {"证件签发日期错误.", d.EditIsuDat, [&] { d.EditIsuDat->SetDigits("00000000"); }},
        {"证件到期日期错误.", d.EditValDat, [&] { d.EditValDat->SetDigits("20331231"); }},
        {"请输入是否为他国（地区）税收居民.", d.cbxOtcFlg, [&] { pick(d.cbxOtcFlg, "Y"); }},
        {"请输入税收居民国（地区）.", d.cbxFtcCnr, [&] { pick(d.cbxFtcCnr, "GBR"); }},
        {"请输入未取得纳税人识别号的原因.", d.editxFtcIdn, [&] { pick(d.cbxNidRsn, "B"); }},
        {"请输入出生日期.", d.EditBthDat, [&] { d.EditBthDat->SetDigits("19800230"); }},
        {"出生日期错误.", d.EditBthDat, [&] { d.EditBthDat->SetDigits("19800229"); }},
        {"请输入出生地.", d.cbxBthCnr, [&] { pick(d.cbxBthCnr, "GBR"); }},
        {"请输入英文/拼音-姓.", d.editxLstNam, [&] { d.editxLstNam->setText("Li"); }},
        {"请输入英文/拼音-名.", d.editxFstNam, [&] { d.editxFstNam->setText("Si"); }},
        {"请输入地址-国家.", d.cbxAdrCnr, [&] { pick(d.cbxAdrCnr, "GBR"); }},
        {"请输入地址-市.", d.editxAdrCty, [&] { d.editxAdrCty->setText("London"); }},
        {"请输入详细地址.", d.editxAdrDtl, [&] { d.editxAdrDtl->setText("10 Downing St"); }},
    };
    for (const Step& step : steps) {
      // Clearing before each press means the list compared below holds that press's message alone,
      // so a second message in the same press would also fail.
      prompter_->Clear();
      d.btnOk->click();
      QCOMPARE(prompter_->ShownTexts(), QStringList(QString::fromUtf8(step.message)));
      QCOMPARE(prompter_->ShownMessages().front().kind, MsgKind::Information);
      QCOMPARE(QApplication::focusWidget(), step.focus);
      QCOMPARE(table_->RecordCount(), 0);  // the record is still pending
      QCOMPARE(table_->State(), TableState::Insert);
      step.supply();
    }
    // With all 22 steps answered, this press meets no objection and stores the record.
    prompter_->Clear();
    d.btnOk->click();
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QVERIFY(d.Changed());
    QCOMPARE(table_->RecordCount(), 1);  // stored, and the next one pending
    QCOMPARE(table_->State(), TableState::Insert);
    QCOMPARE(text(*table_, 0, "XCLTNAM"), QByteArray("Li Si"));
    QCOMPARE(text(*table_, 0, "XNIDRSN"), QByteArray("B"));
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XISUDAT")), 0);
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XBTHDAT")), 19800229);
    QCOMPARE(text(*table_, 0, "XVCTCOD"), QByteArray("3-01"));  // the category's first
    QCOMPARE(table_->CurrencyAt(0, table_->FieldIndex("XTRXAMT")), Currency());  // blank: 0
    QVERIFY(!table_->IsNullAt(0, table_->FieldIndex("XTRXAMT")));
    // Closing drops the blank record that followed the stored one; the stored row stays.
    d.reject();
    QCOMPARE(table_->RecordCount(), 1);
  }

  // A full-width comma in the name becomes a full stop and blanks around the e-mail are trimmed,
  // both on pressing OK. The dialog is never shown: click works on a button that is not visible,
  // so tests without focus checks skip the waiting.
  void cleanUpsAreWrittenBack() {
    Dialog d(*table_, BatchDialogMode::Add);
    fillComplete(d, false);
    d.editxCltNam->setText(QStringLiteral("约翰，史密斯"));
    d.editxCltEml->setText(QStringLiteral("  li.si@example.cn "));
    d.btnOk->click();
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QCOMPARE(FromGbk(text(*table_, 0, "XCLTNAM")), QStringLiteral("约翰.史密斯"));
    QCOMPARE(text(*table_, 0, "XCLTEML"), QByteArray("li.si@example.cn"));
  }

  void emailRules_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("accepted");
    // The rows differ only in the e-mail; the rest of the record is complete, so nothing else can
    // cause a refusal. An empty e-mail is accepted, and text on both sides of a single @ is enough
    // for the plain row.
    QTest::newRow("two @") << "a@b@example.cn" << false;
    QTest::newRow("only @") << "@" << false;
    // This value has the same shape as the plain row below and is refused all the same, so the
    // refusal goes by the value and not by the placing of the @.
    QTest::newRow("rejected, upper case") << "TEST@TEST.COM" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("plain") << "a@b" << true;
  }
  void emailRules() {
    QFETCH(QString, email);
    QFETCH(bool, accepted);
    Dialog d(*table_, BatchDialogMode::Add);
    fillComplete(d, false);
    d.editxCltEml->setText(email);
    d.btnOk->click();
    // Changed becomes true only when a record has been stored, so it tells refusal from acceptance
    // without looking at the table.
    QCOMPARE(d.Changed(), accepted);
    QCOMPARE(
        prompter_->ShownTexts(),
        accepted ? QStringList() : QStringList(QStringLiteral("电子邮箱地址内容非法，请修正.")));
  }

  // For country CHN with type P01 or P03 the number decides the gender: the 17th of 18 digits or
  // the last of 15, odd for M and even for F. So ...0032 has 3 in 17th place and gives M, while a
  // 15-digit number ending in 4 gives F. Surrounding blanks do not count towards the length. Any
  // other length raises the message and empties the gender box. With another type or country the
  // rule stays out of it.
  void identityCardRule_data() {
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("gender");  // the gender box afterwards
    QTest::addColumn<QString>("shown");
    const QString lengthMessage = QStringLiteral("证件号码位数不正确，身份证号码位数为15或18位！");
    QTest::newRow("18, 17th is 3") << "CHN"
                                   << "P01"
                                   << "110105198001010032"
                                   << "M : 男"
                                   << "";
    QTest::newRow("18, 17th is 2") << "CHN"
                                   << "P01"
                                   << "11010519491231002X"
                                   << "F : 女"
                                   << "";
    QTest::newRow("15 ending in 4") << "CHN"
                                    << "P03"
                                    << " 110105800101004 "
                                    << "F : 女"
                                    << "";
    QTest::newRow("15 ending in 3") << "CHN"
                                    << "P01"
                                    << "110105800101003"
                                    << "M : 男"
                                    << "";
    QTest::newRow("16 characters") << "CHN"
                                   << "P01"
                                   << "1101051980010100"
                                   << "" << lengthMessage;
    QTest::newRow("other type") << "CHN"
                                << "P04"
                                << "1101051980010100"
                                << "F : 女"
                                << "";
    QTest::newRow("other country") << "HKG"
                                   << "P01"
                                   << "123"
                                   << "F : 女"
                                   << "";
  }
  void identityCardRule() {
    QFETCH(QString, country);
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, gender);
    QFETCH(QString, shown);
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    pick(d.cbxCnrCod, country);
    pick(d.cbxCtfTyp, type);
    // F is set beforehand so that the rule's effect can be seen: rows expecting M or an empty box
    // prove that it acted, and the rows with another type or country prove that it left the box
    // alone.
    pick(d.cbxCltGnd, QStringLiteral("F"));
    d.editxCtfIdc->setText(number);
    leave(d.editxCtfIdc, d.cbxCltGnd);
    QCOMPARE(d.cbxCltGnd->currentText(), gender);
    // The pending record must follow the box at once, before any press of OK. The first character
    // of the item is its code, so "M : 男" is compared as M and an empty box as an empty field.
    QCOMPARE(FromGbk(table_->AsText(table_->FieldIndex("XCLTGND"))), gender.left(1));
    QCOMPARE(prompter_->ShownTexts(), shown.isEmpty() ? QStringList() : QStringList(shown));
    if (!shown.isEmpty()) {
      QCOMPARE(prompter_->ShownMessages().front().kind, MsgKind::Error);
      // The number is not erased, so the user can correct it in place.
      QCOMPARE(d.editxCtfIdc->text(), number);  // kept
    }
  }

  // The check character and birth date of an 18-character identity card number are
  // checked as a warning that never blocks storing.
  void identityCardWarning_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("warning");
    // The check character comes from the weighted sum of the first 17 digits modulo 11. Here the
    // sum is 167, which leaves 2, and 2 stands for X. The next row shows that a small x is equally
    // valid.
    QTest::newRow("valid") << "11010519491231002X"
                           << "";
    QTest::newRow("valid, lower-case x") << "11010519491231002x"
                                         << "";
    // The same 17 digits still call for X, so a final 1 draws the warning.
    QTest::newRow("check digit changed") << "110105194912310021"
                                         << "身份证号码校验位错误，请核对。";
    // Only the birth date is reported, although the last digit does not fit either: the sum is
    // 155, which leaves 1 and calls for 0, not 7. A bad date thus takes precedence, and there is
    // one warning, not two.
    QTest::newRow("30 February") << "110105194902300027"
                                 << "身份证号码中的出生日期无效，请核对。";
    // A 15-character number carries no check character, so there is nothing to warn about.
    QTest::newRow("15 characters") << "110105491231002"
                                   << "";
  }
  void identityCardWarning() {
    QFETCH(QString, number);
    QFETCH(QString, warning);
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    fillComplete(d, false);
    // Setting the text raises no warning by itself; leaving the box does.
    d.editxCtfIdc->setText(number);
    leave(d.editxCtfIdc, d.cbxCltGnd);
    QCOMPARE(prompter_->ShownTexts(), warning.isEmpty() ? QStringList() : QStringList(warning));
    if (!warning.isEmpty()) QCOMPARE(prompter_->ShownMessages().front().kind, MsgKind::Information);
    // The earlier warning is cleared so that the empty list below proves that OK neither repeats
    // it nor refuses the record.
    prompter_->Clear();
    d.btnOk->click();
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QVERIFY(d.Changed());
    // The number is stored as typed, a small x included.
    QCOMPARE(text(*table_, 0, "XCTFIDC"), number.toLatin1());
  }

  // A character the files cannot hold (no GBK form) is refused as it is typed or pasted, in
  // every box, with a message naming it; the amount box holding one is no number.
  void charactersWithoutGbkFormAreRefused() {
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // This character lies outside the basic plane and takes two UTF-16 units in a QString. Both
    // must go together: half of the pair left behind would show in the text and the cursor
    // position below.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const QString hangul = QString::fromUtf8("\xED\x95\x9C");     // U+D55C
    for (QLineEdit* edit : {d.editxCltNam, d.editxCtfIdc, d.editxCltEml, d.editxCltMbl}) {
      prompter_->Clear();
      edit->setFocus();
      edit->insert(QStringLiteral("张"));
      QTest::keyClicks(edit, QStringLiteral("a"));
      // Each insertion stands between accepted characters, so the test shows that only the refused
      // one disappears and the cursor stays behind the text already accepted. Two separate
      // insertions give two messages.
      edit->insert(emoji);
      edit->insert(hangul);
      QTest::keyClicks(edit, QStringLiteral("b"));
      QCOMPARE(edit->text(), QStringLiteral("张ab"));
      QCOMPARE(edit->cursorPosition(), 3);
      QCOMPARE(
          prompter_->ShownTexts(),
          QStringList({QStringLiteral("输入的内容包含GBK无法表示的字符 😀 (U+1F600)，文件不能保存，"
                                      "已拒绝输入."),
                       QStringLiteral("输入的内容包含GBK无法表示的字符 한 (U+D55C)，文件不能保存，"
                                      "已拒绝输入.")}));
      QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Warning);
    }
    // The pending record already holds the filtered text, although OK has not been pressed.
    QCOMPARE(FromGbk(table_->AsText(table_->FieldIndex("XCLTNAM"))), QStringLiteral("张ab"));

    // A paste of several: one message naming each.
    prompter_->Clear();
    d.editxCltNam->clear();
    // The good characters on either side of the refused ones survive the paste. 𠮷 is an ideograph
    // but lies outside GBK, so it is refused like the emoji.
    d.editxCltNam->insert(QStringLiteral("王😀𠮷明"));
    QCOMPARE(d.editxCltNam->text(), QStringLiteral("王明"));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("输入的内容包含GBK无法表示的字符 😀 (U+1F600)、𠮷 "
                                        "(U+20BB7)，文件不能保存，已拒绝输入.")));

    prompter_->Clear();
    // The amount box does not filter: it takes the text, and the complaint comes when the box is
    // left and the text proves not to be a number.
    d.editxTrxAmt->setText(QStringLiteral("1") + emoji);
    leave(d.editxTrxAmt, d.editxCltEml);
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("\"1%1\" 不是有效的金额.").arg(emoji)));
    // The focus is polled for because it may come back only after further events have been
    // handled.
    QTRY_COMPARE(QApplication::focusWidget(), d.editxTrxAmt);
  }

  void characterFilters() {
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The taxpayer number box sits in the panel that flag Y opens, and it is disabled until a tax
    // country is chosen. Without these two picks no key would reach it.
    pick(d.cbxOtcFlg, QStringLiteral("Y"));
    pick(d.cbxFtcCnr, QStringLiteral("USA"));
    d.editxFtcIdn->setFocus();
    // The second hyphen would complete the forbidden group of hyphen, blank, hyphen, so it alone
    // is dropped and four characters remain.
    QTest::keyClicks(d.editxFtcIdn, QStringLiteral("AB- -"));
    QCOMPARE(d.editxFtcIdn->text(), QStringLiteral("AB- "));
    QCOMPARE(d.editxFtcIdn->cursorPosition(), 4);
    QCOMPARE(table_->AsText(table_->FieldIndex("XFTCIDN")), QByteArray("AB- "));
    // Of these characters &, <, * and # are dropped one by one, while brackets, underscore, comma,
    // full stop, slash and colon pass.
    QTest::keyClicks(d.editxFtcIdn, QStringLiteral("&<*#(1)_,./:"));
    QCOMPARE(d.editxFtcIdn->text(), QStringLiteral("AB- (1)_,./:"));

    d.editxLstNam->setFocus();
    QTest::keyClicks(d.editxLstNam, QStringLiteral("Zhng"));
    // With the cursor in the middle of the word, a refused insertion must leave it at 2 and not
    // throw it to the end. The accepted letter then lands in the right place, turning Zhng into
    // Zhang with the cursor at 3; the digit after it is dropped.
    d.editxLstNam->setCursorPosition(2);
    d.editxLstNam->insert(QStringLiteral("张"));
    d.editxLstNam->insert(QStringLiteral("&"));
    QCOMPARE(d.editxLstNam->text(), QStringLiteral("Zhng"));
    QCOMPARE(d.editxLstNam->cursorPosition(), 2);
    QTest::keyClicks(d.editxLstNam, QStringLiteral("a1"));
    QCOMPARE(d.editxLstNam->text(), QStringLiteral("Zhang"));
    QCOMPARE(d.editxLstNam->cursorPosition(), 3);
    QCOMPARE(table_->AsText(table_->FieldIndex("XLSTNAM")), QByteArray("Zhang"));

    d.editxAdrDtl->setText(QStringLiteral("路 12 号 x- -y"));  // pasted
    // Both Chinese characters go but the blanks around them stay, hence the leading blank and the
    // double one. The second hyphen goes as the end of the forbidden group.
    QCOMPARE(d.editxAdrDtl->text(), QStringLiteral(" 12  x- y"));

    // A text box takes at most the byte width of its field.
    d.editxCltNam->setText(QString(100, QChar(u'张')));
    // 张 takes two bytes in GBK, so 100 of them need 200 bytes and only 99 fit into the 198-byte
    // field. The limit counts encoded bytes, not characters, and cuts between whole characters.
    QCOMPARE(d.editxCltNam->text(), QString(99, QChar(u'张')));
    QCOMPARE(table_->AsText(table_->FieldIndex("XCLTNAM")).size(), 198);
  }

  // The province box changes its nature with the address country: free text for a foreign country,
  // a closed list of codes for CHN. Switching must not carry a value from one form into the other.
  void provinceFollowsTheAddressCountry() {
    Dialog d(*table_, BatchDialogMode::Add);
    fillComplete(d, true);
    QVERIFY(d.cbxAdrPvc->isEditable());
    // The digit is filtered out of the typed province, and the blank before it stays.
    d.cbxAdrPvc->lineEdit()->setText(QStringLiteral("New York 1"));
    QCOMPARE(d.cbxAdrPvc->currentText(), QStringLiteral("New York "));
    pick(d.cbxAdrCnr, QStringLiteral("CHN"));
    QVERIFY(!d.cbxAdrPvc->isEditable());
    QCOMPARE(d.cbxAdrPvc->count(), FillCodeBox("PRVCHN").size());
    // The typed province is gone from the box and from the pending record, since it is no code of
    // the list now offered.
    QCOMPARE(d.cbxAdrPvc->currentIndex(), -1);
    QCOMPARE(table_->AsText(table_->FieldIndex("XADRPVC")), QByteArray());
    pick(d.cbxAdrPvc, QStringLiteral("440000"));
    QCOMPARE(table_->AsText(table_->FieldIndex("XADRPVC")), QByteArray("440000"));
    d.btnOk->click();
    QCOMPARE(text(*table_, 0, "XADRCNR"), QByteArray("CHN"));
    QCOMPARE(text(*table_, 0, "XADRPVC"), QByteArray("440000"));

    fillComplete(d, true);  // the next record: a province outside China
    // Picking a foreign country turned the list back into an empty text box; only then could
    // fillComplete type the province.
    QVERIFY(d.cbxAdrPvc->isEditable());
    QCOMPARE(d.cbxAdrPvc->count(), 0);
    d.btnOk->click();
    QCOMPARE(text(*table_, 1, "XADRPVC"), QByteArray("California"));
  }

  // Fills the whole panel, with a province from the list, and then changes the flag to N. The
  // panel's entries must not reach the stored row merely because they were made before it was
  // hidden.
  void flagOtherThanYClearsTheResidencyFields() {
    Dialog d(*table_, BatchDialogMode::Add);
    fillComplete(d, true);
    pick(d.cbxAdrCnr, QStringLiteral("CHN"));
    pick(d.cbxAdrPvc, QStringLiteral("110000"));
    QVERIFY(!d.pnlTax->isHidden());
    pick(d.cbxOtcFlg, QStringLiteral("N"));
    QVERIFY(d.pnlTax->isHidden());
    d.btnOk->click();
    QVERIFY(d.Changed());
    QCOMPARE(text(*table_, 0, "XOTCFLG"), QByteArray("N"));
    // Eleven fields are checked one at a time so that a failure names its field. The birth date
    // must be empty as well, unlike a blank issue date, which is stored as 0.
    for (const char* field : {"XFTCCNR", "XBTHCNR", "XADRCNR", "XNIDRSN", "XFTCIDN", "XBTHDAT",
                              "XLSTNAM", "XFSTNAM", "XADRPVC", "XADRCTY", "XADRDTL"})
      QVERIFY2(text(*table_, 0, field).isEmpty(), field);
    // The next record starts empty, the panel hidden again.
    QVERIFY(d.pnlTax->isHidden());
    QVERIFY(d.editxLstNam->text().isEmpty());
  }

  // A taxpayer number and a reason for having none exclude each other, and the number in turn
  // depends on the tax country. The test walks through both dependencies in each direction.
  void taxNumberAndReason() {
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    fillComplete(d, true);
    pick(d.cbxNidRsn, QStringLiteral("A"));
    // Leaving the number box with text in it is what disables the reason box and drops the reason
    // just picked.
    leave(d.editxFtcIdn, d.EditBthDat);
    QVERIFY(!d.cbxNidRsn->isEnabled());
    QCOMPARE(d.cbxNidRsn->currentIndex(), -1);
    d.btnOk->click();
    QCOMPARE(text(*table_, 0, "XFTCIDN"), QByteArray("123-45-6789"));
    QCOMPARE(text(*table_, 0, "XNIDRSN"), QByteArray());
    QVERIFY(d.cbxNidRsn->isEnabled());  // the next record has no number

    fillComplete(d, true);
    d.editxFtcIdn->clear();
    leave(d.editxFtcIdn, d.EditBthDat);
    QVERIFY(d.cbxNidRsn->isEnabled());
    d.cbxFtcCnr->setCurrentIndex(-1);
    QVERIFY(!d.editxFtcIdn->isEnabled());
    // setText also works on a disabled box, so there is a number to lose when the country is
    // cleared again below. Clearing the country must empty both the box and the pending field.
    d.editxFtcIdn->setText(QStringLiteral("X1"));
    pick(d.cbxFtcCnr, QStringLiteral("GBR"));
    QVERIFY(d.editxFtcIdn->isEnabled());
    d.cbxFtcCnr->setCurrentIndex(-1);
    QVERIFY(d.editxFtcIdn->text().isEmpty());
    QCOMPARE(table_->AsText(table_->FieldIndex("XFTCIDN")), QByteArray());
  }

  void amountIsRoundedOrRefusedWhenLeft() {
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.editxTrxAmt->setText(QStringLiteral("1.005"));
    leave(d.editxTrxAmt, d.editxCltEml);
    // 1.005 is rounded half up to two decimals. As a binary double it lies slightly below the half
    // and would give 1.00, so the result shows decimal rounding.
    QCOMPARE(d.editxTrxAmt->text(), QStringLiteral("1.01"));
    // A Currency counts ten-thousandths, so 1.01 is the raw value 10100.
    QCOMPARE(table_->AsCurrency(table_->FieldIndex("XTRXAMT")), Currency::FromRaw(10100));
    d.editxTrxAmt->setText(QStringLiteral("1.2.3"));
    leave(d.editxTrxAmt, d.editxCltEml);
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("\"1.2.3\" 不是有效的金额.")));
    // The refused text does not touch the pending record, which keeps the last good amount.
    QCOMPARE(table_->AsCurrency(table_->FieldIndex("XTRXAMT")), Currency::FromRaw(10100));
    QTRY_COMPARE(QApplication::focusWidget(), d.editxTrxAmt);
    // Nor can it be stored.
    fillComplete(d, false);
    // This overwrites the valid amount that fillComplete entered, making the amount the only
    // obstacle. The box is not left, so the refusal comes from OK itself.
    d.editxTrxAmt->setText(QStringLiteral("abc"));
    prompter_->Clear();
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("\"abc\" 不是有效的金额.")));
    QVERIFY(!d.Changed());
    // The new text goes to OK without the box being left, so the rounding to 2.35 has to happen on
    // storing.
    d.editxTrxAmt->setText(QStringLiteral("2.345"));
    d.btnOk->click();  // rounded on storing too
    QCOMPARE(table_->CurrencyAt(0, table_->FieldIndex("XTRXAMT")), Currency::FromRaw(23500));
  }

  // Amounts as people write them, rounded once from the decimal as written.
  void amountsAsPeopleWriteThem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("thousands") << QStringLiteral("1,000") << QStringLiteral("1000");
    // The currency sign and the thousands separator are dropped, and so is the trailing zero when
    // the amount is shown again.
    QTest::newRow("yuan sign") << QStringLiteral("￥1,200.50") << QStringLiteral("1200.5");
    QTest::newRow("full width") << QStringLiteral("１２．３") << QStringLiteral("12.3");
    QTest::newRow("half as written") << QStringLiteral("1.055") << QStringLiteral("1.06");
    // Rounding in two stages would go wrong here: first to four decimals gives 2.3450, and from
    // there to two gives 2.35. A single rounding gives 2.34.
    QTest::newRow("once") << QStringLiteral("2.34499999") << QStringLiteral("2.34");
  }
  void amountsAsPeopleWriteThem() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    fillComplete(d, false);
    d.editxTrxAmt->setText(typed);
    leave(d.editxTrxAmt, d.editxCltEml);
    QCOMPARE(d.editxTrxAmt->text(), shown);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    // The raw text is entered again and stored without leaving the box, so both routes, leaving
    // and OK, must arrive at the same amount.
    d.editxTrxAmt->setText(typed);
    d.btnOk->click();
    QVERIFY(d.Changed());
    QCOMPARE(table_->CurrencyAt(0, table_->FieldIndex("XTRXAMT")),
             Currency::Parse(shown.toLatin1()));
  }

  void dateBoxesYieldDigits() {
    Dialog d(*table_, BatchDialogMode::Add);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.EditValDat->text(), QStringLiteral("0000/00/00"));
    d.EditValDat->selectAll();
    d.EditValDat->setFocus();
    // Typing starts at the first position of the mask and overwrites the zeros there. The slashes
    // belong to the mask: the keys sent are digits only, and the digits read back contain no
    // slash.
    d.EditValDat->home(false);
    QTest::keyClicks(d.EditValDat, QStringLiteral("20240229"));
    QCOMPARE(d.EditValDat->displayText(), QStringLiteral("2024/02/29"));
    QCOMPARE(d.EditValDat->Digits(), QStringLiteral("20240229"));
    fillComplete(d, false);
    d.EditValDat->SetDigits(QStringLiteral("20240229"));
    d.btnOk->click();
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XVALDAT")), 20240229);
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XISUDAT")), 0);
    // A blank issue date is stored as a real 0 and not as a null.
    QVERIFY(!table_->IsNullAt(0, table_->FieldIndex("XISUDAT")));
  }

  // Three records keyed and the dialog closed: three stored, their amounts summed, nothing
  // carried over from one to the next.
  void addLoopAndClose() {
    // The starting value is arbitrary and must be replaced, not added to: the amounts 1.5, 2.25
    // and 3 make 6.75, which is the raw value 67500.
    Currency delta = Currency::FromUnits(99);
    QStringList namesShown;
    whenShown([&](Dialog& shown) {
      Dialog* d = &shown;
      const char* amounts[] = {"1.5", "2.25", "3"};
      // In Add mode a successful OK stores the record, stays open and begins the next one, so the
      // same dialog is filled three times.
      for (const char* amount : amounts) {
        fillComplete(*d, true);
        d->editxTrxAmt->setText(QString::fromLatin1(amount));
        d->btnOk->click();
        QVERIFY(d->isVisible());
        namesShown << d->editxCltNam->text() << d->cbxVctCod->currentText()
                   << d->EditValDat->Digits() << d->editxLstNam->text();
        // The category is the exception to the cleared boxes: it stays chosen with its occupation
        // list loaded, while the occupation itself is empty. The next fillComplete depends on
        // this, because picking the same category again changes nothing and so would not reload
        // the list.
        QCOMPARE(d->cbVctCat->currentText(), itemOf("CIVCTCOD", QStringLiteral("2")));
        QCOMPARE(d->cbxVctCod->count(), FillCodeBox("CIVCTCOD_2").size());
        QVERIFY(d->pnlTax->isHidden());
        QCOMPARE(QApplication::focusWidget(), d->editxCltNam);
      }
      QVERIFY(prompter_->ShownTexts().isEmpty());
      // A fourth, blank record is pending at this point; cancelling drops it without affecting the
      // three already stored.
      d->btnCancel->click();
    });
    QVERIFY(ShowBatchLaiPanDialog(nullptr, *table_, BatchDialogMode::Add, delta));
    QCOMPARE(delta, Currency::FromRaw(67500));
    QCOMPARE(table_->RecordCount(), 3);
    QCOMPARE(table_->State(), TableState::Browse);
    QCOMPARE(namesShown, QStringList({"", "", "00000000", ""}) +
                             QStringList({"", "", "00000000", ""}) +
                             QStringList({"", "", "00000000", ""}));
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(text(*table_, row, "XFTCCNR"), QByteArray("USA"));
      QCOMPARE(text(*table_, row, "XADRPVC"), QByteArray("California"));
      QCOMPARE(text(*table_, row, "XCLTGND"), QByteArray("F"));
    }
  }

  // A complete but unstored record is discarded. The call returns false, and the sum is still set,
  // to zero, so a caller never sees its old value.
  void addClosedAtOnceStoresNothing() {
    Currency delta = Currency::FromUnits(5);
    whenShown([&](Dialog& shown) {
      Dialog* d = &shown;
      fillComplete(*d, false);
      d->close();  // the window's close button cancels as 关闭 does
    });
    QVERIFY(!ShowBatchLaiPanDialog(nullptr, *table_, BatchDialogMode::Add, delta));
    QCOMPARE(delta, Currency());
    QCOMPARE(table_->RecordCount(), 0);
    QCOMPARE(table_->State(), TableState::Browse);
  }

  void modifyFindsTheOccupation_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("occupation");
    // Four ways to place a stored code: it belongs to a category's sub-table; it is a category's
    // own code that the sub-table also lists; it is a category's own code that the sub-table
    // lacks, so the category's item is offered; or no category claims it and both boxes stay
    // empty.
    QTest::newRow("in a sub-table") << "2-02"
                                    << "2" << itemOf("CIVCTCOD_2", "2-02");
    QTest::newRow("own code, listed by its sub-table") << "7"
                                                       << "7" << itemOf("CIVCTCOD_7", "7");
    QTest::newRow("own code, not listed by its sub-table") << "1"
                                                           << "1"
                                                           << "1 : 未知";
    QTest::newRow("unknown") << "9-99"
                             << ""
                             << "";
  }
  void modifyFindsTheOccupation() {
    QFETCH(QString, code);
    QFETCH(QString, category);
    QFETCH(QString, occupation);
    // The second and third rows hold only while the configuration lists 7 in its own sub-table and
    // does not list 1. These two lines make a change in that data fail here, where the cause is
    // plain.
    QVERIFY(!itemOf("CIVCTCOD_7", "7").isEmpty());
    QVERIFY(itemOf("CIVCTCOD_1", "1").isEmpty());
    addStored(*table_, code.toLatin1().constData(), "10");
    Dialog d(*table_, BatchDialogMode::Modify);
    QCOMPARE(CodeOfItem(d.cbVctCat->currentText()), category);
    QCOMPARE(d.cbxVctCod->currentText(), occupation);
    // Finding the category and filling the list must not write to the record; otherwise opening it
    // would replace the code with the first of the list.
    QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), code.toLatin1());  // left as it was
    d.btnOk->click();
    // An unplaced code counts as no occupation, so OK asks for one and stores nothing.
    if (category.isEmpty()) {
      QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("请输入职业.")));
      QVERIFY(!d.Changed());
    } else {
      QVERIFY(prompter_->ShownTexts().isEmpty());
      QCOMPARE(text(*table_, 0, "XVCTCOD"), code.toLatin1());
    }
  }

  // An occupation code damaged in the file is no category's: both boxes stay empty.
  void modifyWithADamagedOccupationCode() {
    // The byte 0x81 opens a two-byte GBK character, but 0x20 cannot be its second byte, so the
    // code cannot be turned into text.
    addStored(*table_, "\x81\x20", "10");
    Dialog d(*table_, BatchDialogMode::Modify);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QCOMPARE(d.cbVctCat->currentIndex(), -1);
    QCOMPARE(d.cbxVctCod->count(), 0);
    QCOMPARE(table_->State(), TableState::Edit);
    d.reject();
    // The bytes come back exactly as stored: the dialog neither repairs nor drops them.
    QCOMPARE(text(*table_, 0, "XVCTCOD"), QByteArray("\x81\x20"));
  }

  // A category whose sub-table is missing offers itself as the only occupation.
  void categoryWithoutSubTable() {
    // Builds a small configuration in a second directory: categories 1, 9 and a damaged one, with
    // a sub-table for category 1 only.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QFile ini(other.filePath(QStringLiteral("Param.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The last category's code is a damaged byte, which has no text.
    ini.write(ToGbk(QStringLiteral("[CIVCTCOD]\n1=干部\n9=其他\n")) +
              "Z\x81 Z=" + ToGbk(QStringLiteral("坏\n[CIVCTCOD_1]\n1-01=局长\n")));
    // Closing writes out what is still buffered; it has to happen before the new configuration is
    // read.
    ini.close();
    QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("ordal.ini")),
                        other.filePath(QStringLiteral("ordal.ini"))));
    useConfig(other.path());
    {
      // The surrounding block ends the dialog's life before the shared configuration is switched
      // back.
      Dialog d(*table_, BatchDialogMode::Add);
      QCOMPARE(d.cbVctCat->count(), 3);
      QCOMPARE(d.cbxCnrCod->count(), 0);  // a missing section: an empty list
      pick(d.cbVctCat, QStringLiteral("9"));
      QCOMPARE(d.cbxVctCod->count(), 1);
      QCOMPARE(d.cbxVctCod->currentText(), QStringLiteral("9 : 其他"));
      // With no sub-table the category's own code goes into the record as the occupation.
      QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), QByteArray("9"));
      pick(d.cbVctCat, QStringLiteral("1"));
      QCOMPARE(d.cbxVctCod->currentText(), QStringLiteral("1-01 : 局长"));
      QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), QByteArray("1-01"));
      // Withdrawing the category must empty the occupation list and the pending code together.
      d.cbVctCat->setCurrentIndex(-1);
      QCOMPARE(d.cbxVctCod->count(), 0);
      QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), QByteArray());
      // The damaged category offers itself, and its code cannot be stored: said, not fatal.
      d.cbVctCat->setCurrentIndex(2);
      // The category was chosen by index because pick compares codes, and this code has no usable
      // text. The field stays empty and a single error is raised.
      QCOMPARE(d.cbxVctCod->count(), 1);
      QCOMPARE(d.cbxVctCod->currentText(), d.cbVctCat->currentText());
      QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), QByteArray());
      QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
      QCOMPARE(prompter_->ShownMessages().front().kind, MsgKind::Error);
      d.reject();
    }
    // Later tests count on the full lists, so the class's own directory is put back.
    useConfig(dir_.path());
  }

  // Builds a record with awkward values, checks how each is shown, then completes and stores it to
  // see which fields are rewritten and which keep their old bytes.
  void modifyShowsTheRecord() {
    table_->Append();
    // Sets fields by name, the dates included, as GBK text, and serves only while the appended
    // record is pending.
    const auto set = [&](const char* field, const QString& value) {
      table_->SetAsText(table_->FieldIndex(field), ToGbk(value));
    };
    set("XCLTNAM", QStringLiteral("王五"));
    set("XCNRCOD", QStringLiteral("chn"));  // codes compared without regard to case
    set("XCTFTYP", QStringLiteral("P01"));
    set("XCLTGND", QStringLiteral("M"));
    set("XOTCFLG", QStringLiteral("Y"));
    set("XFTCCNR", QStringLiteral("USA"));
    set("XADRCNR", QStringLiteral("chn"));
    set("XADRPVC", QStringLiteral("440000"));
    set("XBTHCNR", QStringLiteral("ZZZ"));  // no such code
    set("XFTCIDN", QStringLiteral("T1"));
    set("XNIDRSN", QStringLiteral("A"));
    set("XVALDAT", QStringLiteral("20300101"));
    set("XISUDAT", QStringLiteral("0"));
    table_->Post();
    Dialog d(*table_, BatchDialogMode::Modify);
    QCOMPARE(CodeOfItem(d.cbxCnrCod->currentText()), QStringLiteral("CHN"));
    QCOMPARE(d.cbxCltGnd->currentText(), QStringLiteral("M : 男"));
    QVERIFY(!d.cbxAdrPvc->isEditable());
    // The stored country is in lower case, yet the province box is a list: the comparison with
    // China ignores case too.
    QCOMPARE(d.cbxAdrPvc->currentText(), itemOf("PRVCHN", QStringLiteral("440000")));
    QCOMPARE(d.cbxBthCnr->currentIndex(), -1);
    QCOMPARE(d.EditIsuDat->Digits(), QStringLiteral("00000000"));
    QCOMPARE(d.EditValDat->Digits(), QStringLiteral("20300101"));
    QCOMPARE(d.EditBthDat->Digits(), QStringLiteral("00000000"));  // empty: no date
    // The record holds both a number and a reason. The number wins: the reason box is emptied and
    // disabled although reason A was stored.
    QVERIFY(!d.cbxNidRsn->isEnabled());                            // a number is given
    QCOMPARE(d.cbxNidRsn->currentIndex(), -1);
    QVERIFY(d.editxFtcIdn->isEnabled());
    // Stored as shown: the province under the country chosen.
    pick(d.cbxBthCnr, QStringLiteral("CHN"));
    // Supplies what the record lacks, so that OK finds nothing to ask for. The amount is not
    // entered, as it is not required.
    d.editxLstNam->setText(QStringLiteral("Wang"));
    d.editxFstNam->setText(QStringLiteral("Wu"));
    d.editxAdrCty->setText(QStringLiteral("Shenzhen"));
    d.editxAdrDtl->setText(QStringLiteral("Shennan Road 1"));
    d.EditBthDat->SetDigits(QStringLiteral("19900101"));
    d.editxCtfIdc->setText(QStringLiteral("110105198001010032"));
    d.editxCltMbl->setText(QStringLiteral("139"));
    pick(d.cbVctCat, QStringLiteral("4"));
    d.btnOk->click();
    QVERIFY2(prompter_->ShownTexts().isEmpty(), qPrintable(prompter_->ShownTexts().join(u'|')));
    QVERIFY(d.Changed());
    // The address country is written in the form the list uses, in contrast to the document
    // country below, which keeps its lower case.
    QCOMPARE(text(*table_, 0, "XADRCNR"), QByteArray("CHN"));
    QCOMPARE(text(*table_, 0, "XADRPVC"), QByteArray("440000"));
    QCOMPARE(text(*table_, 0, "XCNRCOD"), QByteArray("chn"));  // not chosen again: as it was
    QCOMPARE(text(*table_, 0, "XNIDRSN"), QByteArray());       // a number is given
    QCOMPARE(text(*table_, 0, "XVCTCOD"), QByteArray("4-01"));
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XBTHDAT")), 19900101);
  }

  // Closing undoes what was not stored, also what the rules stored at once.
  void modifyCancelUndoes() {
    // Some edits reach the pending record as soon as they are made. The checks inside the body
    // establish that, so the comparisons at the end prove a real undo and not merely that nothing
    // was written.
    addStored(*table_, "2-02", "10");
    Currency delta;
    whenShown([&](Dialog& shown) {
      Dialog* d = &shown;
      pick(d->cbVctCat, QStringLiteral("5"));
      QCOMPARE(table_->AsText(table_->FieldIndex("XVCTCOD")), QByteArray("5-01"));
      d->editxCtfIdc->setText(QStringLiteral("11010519491231002X"));
      // The new number has 2 as its 17th digit, so leaving the box turns the gender from M to F in
      // the pending record.
      leave(d->editxCtfIdc, d->cbxCltGnd);
      QCOMPARE(table_->AsText(table_->FieldIndex("XCLTGND")), QByteArray("F"));
      d->editxCltNam->setText(QStringLiteral("Changed"));
      d->btnCancel->click();
    });
    QVERIFY(!ShowBatchLaiPanDialog(nullptr, *table_, BatchDialogMode::Modify, delta));
    QCOMPARE(table_->State(), TableState::Browse);
    QCOMPARE(text(*table_, 0, "XVCTCOD"), QByteArray("2-02"));
    QCOMPARE(text(*table_, 0, "XCLTGND"), QByteArray("M"));
    QCOMPARE(text(*table_, 0, "XCTFIDC"), QByteArray("110105198001010032"));
    QCOMPARE(FromGbk(text(*table_, 0, "XCLTNAM")), QStringLiteral("李四"));
  }

  // In Modify mode the returned difference is new amount minus old: 12.5 against 10 gives 2.5, the
  // raw value 25000. After storing, the next record becomes current.
  void modifyStoresTheChangeAndMovesOn() {
    addStored(*table_, "2-02", "10");
    addStored(*table_, "2-03", "20");
    // Appending left the second record current, so the table is moved back to the first.
    table_->First();
    Currency delta;
    whenShown([&](Dialog& shown) {
      Dialog* d = &shown;
      d->editxTrxAmt->setText(QStringLiteral("12.5"));
      d->btnOk->click();
    });
    QVERIFY(ShowBatchLaiPanDialog(nullptr, *table_, BatchDialogMode::Modify, delta));
    QCOMPARE(delta, Currency::FromRaw(25000));
    QCOMPARE(table_->CurrentRow(), 1);
    QCOMPARE(table_->CurrencyAt(0, table_->FieldIndex("XTRXAMT")), Currency::FromRaw(125000));
    // Fields that were not edited keep their stored values.
    QCOMPARE(table_->IntegerAt(0, table_->FieldIndex("XVALDAT")), 20350101);

    // On the last record it stays current.
    whenShown([&](Dialog& shown) {
      Dialog* d = &shown;
      d->editxTrxAmt->setText(QStringLiteral("5"));
      d->btnOk->click();
    });
    QVERIFY(ShowBatchLaiPanDialog(nullptr, *table_, BatchDialogMode::Modify, delta));
    // 5 against 20 gives -15. The difference of the first call is not carried along, which would
    // have made -12.5.
    QCOMPARE(delta, Currency::FromUnits(-15));
    QCOMPARE(table_->CurrentRow(), 1);
    QCOMPARE(table_->RecordCount(), 2);
  }

  // No whenShown is needed, because the call must return without opening a dialog. The wrong
  // layout is reported with one error, the difference is set to zero, and the foreign table is
  // left in Browse state without a new record.
  void anotherLayoutIsRefused() {
    RecordTable payroll;
    DefineLaiPanTable(payroll);
    payroll.Open();
    Currency delta = Currency::FromUnits(1);
    QVERIFY(!ShowBatchLaiPanDialog(nullptr, payroll, BatchDialogMode::Add, delta));
    QCOMPARE(delta, Currency());
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    QCOMPARE(prompter_->ShownMessages().front().kind, MsgKind::Error);
    QCOMPARE(payroll.State(), TableState::Browse);
    QCOMPARE(payroll.RecordCount(), 0);
  }

  // Modify mode: the gender box by the stored letter; a province outside China as its text;
  // a taxpayer number without a tax country is cleared by the tax-country rule.
  void modifyGenderProvinceAndNumber_data() {
    QTest::addColumn<QString>("gender");
    QTest::addColumn<int>("genderIndex");
    QTest::newRow("M") << "M" << 0;
    QTest::newRow("F") << "F" << 1;
    // Unlike the country codes, the gender letter is compared with regard to case, so m selects
    // nothing.
    QTest::newRow("lower-case m") << "m" << -1;
    QTest::newRow("other") << "X" << -1;
  }
  void modifyGenderProvinceAndNumber() {
    QFETCH(QString, gender);
    QFETCH(int, genderIndex);
    addStored(*table_, "2-02", "10");
    // addStored left its record current, so this edit reopens that same record to plant the values
    // under test.
    table_->Edit();
    table_->SetAsText(table_->FieldIndex("XCLTGND"), ToGbk(gender));
    table_->SetAsText(table_->FieldIndex("XADRCNR"), "USA");
    table_->SetAsText(table_->FieldIndex("XADRPVC"), "Ontario");
    table_->SetAsText(table_->FieldIndex("XFTCIDN"), "T1");
    table_->Post();
    Dialog d(*table_, BatchDialogMode::Modify);
    QCOMPARE(d.cbxCltGnd->currentIndex(), genderIndex);
    QVERIFY(d.cbxAdrPvc->isEditable());
    QCOMPARE(d.cbxAdrPvc->currentText(), QStringLiteral("Ontario"));
    QCOMPARE(d.cbxAdrPvc->count(), 0);
    QVERIFY(!d.editxFtcIdn->isEnabled());
    QVERIFY(d.editxFtcIdn->text().isEmpty());
    // Opening the dialog has already cleared the number in the pending record, because no tax
    // country is stored with it.
    QCOMPARE(table_->AsText(table_->FieldIndex("XFTCIDN")), QByteArray());
    d.reject();
    // The clearing was only pending, so closing brings the number back.
    QCOMPARE(text(*table_, 0, "XFTCIDN"), QByteArray("T1"));  // undone
    QCOMPARE(text(*table_, 0, "XCLTGND"), ToGbk(gender));
  }

  // A stored 0 is shown as a blank date. OK therefore asks for the date to be entered and does not
  // call it wrong, and the old value gives no exemption.
  void modifyRefusesAnExpiryDateOfZero() {
    addStored(*table_, "2-02", "10");
    table_->Edit();
    table_->SetAsInteger(table_->FieldIndex("XVALDAT"), 0);
    table_->Post();
    Dialog d(*table_, BatchDialogMode::Modify);
    QCOMPARE(d.EditValDat->Digits(), QStringLiteral("00000000"));
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("请输入证件到期日期.")));
    d.reject();
  }

 private:
  // The override is set before the two resets, so that settings and code tables loaded afterwards
  // come from the new directory and nothing read from the old one remains.
  static void useConfig(const QString& dir) {
    AppPaths::SetConfigDirOverride(dir);
    Settings::Reset();
    ResetCodeTables();
  }

  // Holds the copied configuration for the whole run; QTemporaryDir deletes it when the test
  // object is destroyed.
  QTemporaryDir dir_;
  // Replaced before each test. Dialogs refer to this table, and as locals of a test they are gone
  // before cleanup releases it.
  std::unique_ptr<RecordTable> table_;
};

// Supplies main with a QApplication and runs the class. The moc output is included below because a
// class with Q_OBJECT that is defined in a source file needs it in the same translation unit.
QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
