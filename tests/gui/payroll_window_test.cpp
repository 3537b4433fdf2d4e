// The payroll and withholding window driven as a person drives it: keying, saving under an
// agreement key, reopening, the key question, the registry changing under an open document,
// and re-submitting the failed records of a bank return.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

#include "crypto/md5.h"
#include "datafiles/port_file_info.h"
#include "datafiles/standard_format.h"
#include "dialogs/payroll_record_dialog.h"
#include "dialogs/payroll_save_dialog.h"
#include "documents/payroll_window.h"
#include "documents/staged_import_command.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "payroll_test_support.h"
#include "records/layouts.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "window_fixture.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// init registers A001 under this key. It is plain ASCII, so it can be typed key by key into the
// save dialog, and wrongKeyIsRefused differs from it only in the case of the first letter.
const QByteArray kKey = "K1pass";

// What a saved file holds, read without a window, so that the save path can be checked apart from
// DoOpen. header keeps its default value when the reader has no header values.
struct ReadBack {
  bool ok = false;
  QString failure;
  QByteArray number;
  QByteArray recordKey;
  HeaderValues header;
  QStringList rows;
};

// Passes no key to the reader, so the outcome depends on the registry at the moment of the call.
// The same file can fail before its agreement is registered and succeed afterwards, as
// unregisteredNumberSavesUnderTheStandardKey shows. The rows are collected even when the read
// fails, so a caller that relies on them should look at ok or failure as well.
ReadBack ReadFileBack(const QString& path, int kind) {
  RecordTable table;
  DefineLaiPanTable(table);
  StandardFormat op;
  op.PrimaryTable = &table;
  op.FileKind = uint8_t(kind);
  op.FileName = path;
  op.Read();
  ReadBack back;
  back.ok = op.Status == kStatusOk;
  back.failure = op.FailMessage;
  back.number = op.AgreementNo;
  back.recordKey = op.RecordKey;
  if (op.HasHeaderValues()) back.header = op.HeaderValues();
  back.rows = Rows(table);
  return back;
}

// A bank return of kind 2: succeeded records, and failed ones with what was asked; the second
// failed record may have had part of its amount transacted.
void WriteReturn(const QString& path, const QByteArray& key, const char* partlyThrough = "0") {
  // The file carries two lists, and the flag given to DefineHuiPanTable selects the layout: true
  // for the succeeded records, false for the failed ones.
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  // A null asked amount or an empty error leaves that field unset, which is how the succeeded
  // record goes in. Field positions are looked up for each table because the two are defined
  // separately.
  auto add = [](RecordTable& t, const QString& name, const char* account, const char* amount,
                const char* asked, const QString& error) {
    t.Append();
    t.SetAsText(t.FieldIndex("zEacNam"), ToGbk(name));
    t.SetAsText(t.FieldIndex("zEacNbr"), account);
    t.SetAsText(t.FieldIndex("zTrxAmt"), amount);
    if (asked != nullptr) t.SetAsText(t.FieldIndex("zCprAmt"), asked);
    if (!error.isEmpty()) t.SetAsText(t.FieldIndex("zErrTxt"), ToGbk(error));
    t.Post();
  };
  add(succeeded, QStringLiteral("张三"), "6225001", "100", nullptr, QString());
  // For a failed record the amount is what went through and the asked amount is what was wanted.
  // With nothing transacted the two failures come to 50 + 80.5 = 130.5, the total that the import
  // tests expect. With "20" passed in, the second one still owes 60.5.
  add(failed, QStringLiteral("李四"), "6225002", "0", "50", QStringLiteral("账户不存在"));
  add(failed, QStringLiteral("王五"), "6225003", partlyThrough, "80.5", QStringLiteral("户名不符"));
  StandardFormat op;
  op.PrimaryTable = &succeeded;
  op.SecondaryTable = &failed;
  op.FileKind = kPayrollReturn;
  op.FileName = path;
  op.AgreementNo = "A001";
  op.AgreementKey = key;
  for (const char* line : {"CnvNbr=A001", "CcyNbr=10", "Date=20250131", "PayRmk=JAN"})
    op.HeaderValues().AddLine(line);
  op.Write();
  // In a helper a failed QCOMPARE records the failure and returns from the helper only; the
  // calling test runs on.
  QCOMPARE(op.Status, kStatusOk);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each one. The helpers at the end stand under plain private, not private slots, so they are
// not run as tests. The tests share config_, prompter_ and reviewed_ from the fixture.
class LaiPanFormTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // The three agreements cover the cases the tests need: A001 has a key, so saving asks for it;
  // A002 has none, so an unsorted save asks nothing; W001 is of the other kind and must not show
  // up in a payroll window's list.
  void init() {
    Begin({.reviewImports = true});
    AddAgreement(kAgreementPayroll, QStringLiteral("A001"), QStringLiteral("一月工资协议"), kKey);
    AddAgreement(kAgreementPayroll, QStringLiteral("A002"), QStringLiteral("无密钥协议"), "");
    AddAgreement(kAgreementWithholding, QStringLiteral("W001"), QStringLiteral("水费"), "Wkey");
  }

  void cleanup() { End(); }

  // First in the file: the run's first new windows.
  void runningNumbersPerKind() {
    // The counter runs through the whole process, so the literal numbers below hold only while no
    // earlier test has made a new window. Each kind counts for itself: the second window here is
    // the first of its kind and gets 1, while the third gets 2.
    std::unique_ptr<PayrollWindow> a(NewLaiPanWindow(0));
    std::unique_ptr<PayrollWindow> b(NewLaiPanWindow(1));
    std::unique_ptr<PayrollWindow> c(NewLaiPanWindow(0));
    QCOMPARE(a->Title(), QStringLiteral("新建代发数据 1"));
    QCOMPARE(b->Title(), QStringLiteral("新建代扣数据 1"));
    QCOMPARE(c->Title(), QStringLiteral("新建代发数据 2"));
    // A window the main window makes to open a file gives its number back.
    const QString path = config_->Path(QStringLiteral("numbers.agf"));
    // Number 3 stays used up although the window that had it is gone. The next window takes 4,
    // gives it back when DoOpen turns it into an opened file, and so the window after it is titled
    // with 4 again.
    saveNew(path, QStringLiteral("A002"), QString());  // 新建代发数据 3
    std::unique_ptr<PayrollWindow> opened(NewLaiPanWindow(0));
    QVERIFY(opened->DoOpen(path));
    std::unique_ptr<PayrollWindow> d(NewLaiPanWindow(0));
    QCOMPARE(d->Title(), QStringLiteral("新建代发数据 4"));
    QCOMPARE(a->GetKindText(), QStringLiteral("代发数据文件"));
    QVERIFY(a->IsNewFile());
    QVERIFY(!a->IsModified());
    QVERIFY(!a->HasData());
    QCOMPARE(b->GetKindText(), QStringLiteral("代扣数据文件"));
  }

  void kindTextsAndAgreements() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(1));
    QCOMPARE(w->lblYear->text(), QStringLiteral("代扣年月:"));
    QCOMPARE(w->lblHint->text(),
             QStringLiteral("注：请填写代扣内容（只能输入汉字），是否发送短信，以协议约定为准。"));
    QCOMPARE(w->lblPreview->text(),
             QStringLiteral("短信预览：您账户XXXX于X月X日扣款代扣类型（单位简称），币种XXXX"));
    // The list holds agreements of the window's own kind only: one of the three here, the other
    // two in the payroll window below. Nothing is preselected, so the clerk has to choose.
    QCOMPARE(w->cbCnvNbr->count(), 1);
    QCOMPARE(w->cbCnvNbr->itemText(0), QStringLiteral("W001"));
    QVERIFY(w->cbCnvNbr->currentText().isEmpty());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->cbCnvNbr));
    QCOMPARE(w->cbCcyNbr->count(), CurrencyItems().size());

    std::unique_ptr<PayrollWindow> p(NewLaiPanWindow(0));
    QCOMPARE(p->cbCnvNbr->count(), 2);
    QCOMPARE(p->lblYear->text(), QStringLiteral("代发年月:"));
    // Choosing an agreement brings its description and marks the document.
    chooseAgreement(*p, QStringLiteral("A002"));
    QCOMPARE(p->EditCnvNam->text(), QStringLiteral("无密钥协议"));
    QVERIFY(p->IsModified());
  }

  // Goes through the whole life of a document: keyed and saved by one window, read back without
  // any window, then opened by another. The first window is destroyed before the file is read, so
  // nothing can come from its memory.
  void createKeySaveReopen() {
    const QString path = config_->Path(QStringLiteral("jan.agf"));
    {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      QSignalSpy state(w.get(), &DocumentWindow::DocumentStateChanged);
      // The second account is keyed with a hyphen and is expected back as 6225002, so the record
      // dialog has to drop the separator before the record is stored.
      KeyRecords(*w, {{"张三", "6225001", "1000.5"}, {"李四", "6225-002", "20"}});
      QCOMPARE(w->GetRecordCount(), 2);
      QCOMPARE(w->TotalAmount(), Currency::Parse("1020.5"));
      QVERIFY(w->IsModified());
      // Only that the signal came is checked; how often it comes while records are keyed is left
      // open.
      QVERIFY(state.count() > 0);
      fillHeader(*w, QStringLiteral("A001"));
      // The box shows the period with a slash, while PeriodText gives the six digits alone.
      QCOMPARE(w->EditYear->text(), QStringLiteral("2025/01"));
      QCOMPARE(w->PeriodText(), QStringLiteral("202501"));

      bool asked = false;
      // The name is queued without an extension. FileName must afterwards end in .agf, so the save
      // has to add it.
      prompter_->QueueFile(config_->Path(QStringLiteral("jan")));
      // The script has to be armed before DoSave, because DoSave does not return while the modal
      // dialog is open. The polling timer of OnDialog then fires inside the dialog's own event
      // loop.
      OnDialog<PayrollSaveDialog>(
          [](PayrollSaveDialog* d) {
            // The key box is enabled because A001 has a key, and the sort choice is disabled
            // because no sort was applied to the table.
            QVERIFY(d->EditKey->isEnabled());
            QVERIFY(!d->cbIndex->isEnabled());
            QCOMPARE(d->Heading(), QStringLiteral("来盘保存"));
            QCOMPARE(d->EditKey->echoMode(), QLineEdit::Password);
            Type(d->EditKey, QString::fromLatin1(kKey));
            d->btnOk->click();
          },
          &asked);
      QVERIFY(w->DoSave());
      // The checks inside the script count only if the script ran. Without this line a save that
      // never showed the dialog would pass unnoticed.
      QVERIFY(asked);
      QCOMPARE(prompter_->AskedFilters(), QStringList{QStringLiteral("代发数据文件(*.agf)|*.agf")});
      QCOMPARE(w->FileName(), path);
      QCOMPARE(w->Title(), QStringLiteral("代发数据 ") + path);
      QVERIFY(!w->IsNewFile());
      QVERIFY(!w->IsModified());
    }

    const ReadBack back = ReadFileBack(path, 0);
    QVERIFY2(back.ok, qPrintable(back.failure));
    QCOMPARE(back.number, QByteArray("A001"));
    QCOMPARE(back.recordKey, kKey);
    QCOMPARE(back.rows, QStringList({QStringLiteral("张三|6225001|1000.5"),
                                     QStringLiteral("李四|6225002|20")}));
    QList<QByteArray> names;
    // Compares the names as a list, so a missing, additional or reordered header line fails, not
    // just a wrong value.
    for (const QByteArray& line : back.header.Lines()) names.append(HeaderValues::NameOf(line));
    QCOMPARE(names, HeaderValueNames(0));
    QCOMPARE(FromGbk(back.header.Value("CnvNam")), QStringLiteral("一月工资协议"));
    QCOMPARE(back.header.Value("CcyNbr"), QByteArray("10"));
    QCOMPARE(back.header.Value("Year"), QByteArray("2025"));
    QCOMPARE(back.header.Value("Month"), QByteArray("01"));
    QCOMPARE(FromGbk(back.header.Value("PayRmk")), QStringLiteral("一月工资"));
    QCOMPARE(FromGbk(back.header.Value("Special")), QStringLiteral("工资"));
    // The total goes into the file without padding, as 1020.5, unlike the status bar text, which
    // shows two decimals.
    QCOMPARE(back.header.Value("TtlAmt"), QByteArray("1020.5"));
    QCOMPARE(back.header.Value("TtlCnt"), QByteArray("2"));
    // The stamp is an upper-case GUID in braces, new with each writing, so only its form can be
    // compared.
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                .match(QString::fromLatin1(back.header.Value("TimeStamp")))
                .hasMatch());

    PayrollWindow reopened;
    QVERIFY(reopened.DoOpen(path));
    QCOMPARE(reopened.Title(), QStringLiteral("代发数据 ") + path);
    QVERIFY(!reopened.IsNewFile());
    QVERIFY(!reopened.IsModified());
    QCOMPARE(reopened.FileKey(), kKey);
    // The version written now is 2; unchangedSaveWritesNothing finds the same number in byte 8 of
    // the file.
    QCOMPARE(reopened.LoadedVersion(), 2);
    QCOMPARE(reopened.cbCnvNbr->currentText(), QStringLiteral("A001"));
    // Still the two registered agreements: showing the file's number must not add a second A001 to
    // the list.
    QCOMPARE(reopened.cbCnvNbr->count(), 2);
    QCOMPARE(reopened.EditCnvNam->text(), QStringLiteral("一月工资协议"));
    QCOMPARE(reopened.cbCcyNbr->currentText(), QStringLiteral("10 : 人民币"));
    QCOMPARE(reopened.EditYear->text(), QStringLiteral("2025/01"));
    QCOMPARE(reopened.EditPayRmk->text(), QStringLiteral("一月工资"));
    QCOMPARE(reopened.EditSpecial->text(), QStringLiteral("工资"));
    QCOMPARE(
        reopened.lblPreview->text(),
        QStringLiteral("短信预览：您账户XXXX于X月X日入账代发种类（单位简称）（工资），币种XXXX"));
    QCOMPARE(Rows(reopened.Table()), back.rows);
    QCOMPARE(reopened.TotalAmount(), Currency::Parse("1020.5"));
    QCOMPARE(reopened.Table().RecNo(), 1);
  }

  void wrongKeyIsRefused() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"张三", "6225001", "10"}});
    fillHeader(*w, QStringLiteral("A001"));
    const QString path = config_->Path(QStringLiteral("refused.agf"));
    prompter_->QueueFile(path);
    bool stayedOpen = false;
    OnDialog<PayrollSaveDialog>([&stayedOpen](PayrollSaveDialog* d) {
      Type(d->EditKey, QStringLiteral("k1pass"));  // keys are case-sensitive
      d->btnOk->click();
      // Has to be read before the cancel click, which closes the dialog. A wrong key leaves the
      // dialog open with the focus back in the key box, so the clerk can type again.
      stayedOpen = d->isVisible() && d->focusWidget() == d->EditKey;
      // The refused key did not close the dialog, and DoSave would wait for ever without this
      // click. Cancelling is also what makes DoSave return false.
      d->btnCancel->click();
    });
    QVERIFY(!w->DoSave());
    QVERIFY(stayedOpen);
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("密钥输入错误！")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    // The key is settled before anything is written, so a refused save leaves no file behind, not
    // even an empty one.
    QVERIFY(!QFile::exists(path));
    QVERIFY(w->IsNewFile());
    QVERIFY(w->IsModified());
  }

  // Once the sort choice has the focus, Enter still confirms the save; a sort-only change of
  // a saved file is written in the sorted order when asked for.
  void enterOnTheSortChoiceConfirmsTheSave() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"乙", "6225002", "2"}, {"甲", "6225001", "1"}});
    fillHeader(*w, QStringLiteral("A002"));
    const QString path = config_->Path(QStringLiteral("sorted.agf"));
    prompter_->QueueFile(path);
    // No script is armed here: A002 has no key and the table is not sorted yet, so this save must
    // go through without the dialog.
    QVERIFY(w->DoSave());
    QVERIFY(!w->IsModified());
    // Setting the index directly does not mark the document as modified. The save below therefore
    // has the sort order as its only reason to write.
    w->Table().SetIndex({"MyIndex", {{w->Table().FieldIndex("xEacNbr"), false}}});
    bool confirmed = false;
    OnDialog<PayrollSaveDialog>([&confirmed](PayrollSaveDialog* d) {
      QVERIFY(d->cbIndex->isChecked());
      d->cbIndex->setFocus();
      // The key goes to the check box that has the focus, not to the OK button, so the test covers
      // Enter being passed on to the dialog.
      QTest::keyClick(d->cbIndex, Qt::Key_Return);
      confirmed = d->result() == QDialog::Accepted && !d->isVisible();
      // Cancels only when Enter did not work; otherwise the test would hang in the open dialog
      // instead of failing.
      if (!confirmed) d->btnCancel->click();
    });
    QVERIFY(w->DoSave());
    QVERIFY(confirmed);
    QStringList accounts;
    for (const QString& row : ReadFileBack(path, 0).rows) accounts << row;
    // 6225001 was keyed second, so finding it in front of 6225002 shows that the file was
    // rewritten in the sorted order.
    QVERIFY(accounts.join(u' ').indexOf(QStringLiteral("6225001")) <
            accounts.join(u' ').indexOf(QStringLiteral("6225002")));
  }

  void fileUnderReplacedKeyStillOpens() {
    const QString path = config_->Path(QStringLiteral("old.agf"));
    saveNew(path, QStringLiteral("A001"), QString::fromLatin1(kKey));
    // The agreement keeps its registry item and only receives another current key. The file was
    // written under the former one, and DoOpen must still find that key through the same item.
    ReplaceKey(QStringLiteral("A001"), "K2new");

    PayrollWindow w;
    QVERIFY(w.DoOpen(path));
    QCOMPARE(w.FileKey(), kKey);
    QVERIFY(!w.IsModified());
    // The agreement maintenance reports the change: the document must be saved anew.
    w.RefreshAgreements();
    // Opening alone left the document unmodified. The refresh compares the file's key with the
    // current one, takes over the new key and marks the document, so that closing it does not
    // quietly leave the old key in use.
    QVERIFY(w.IsModified());
    QCOMPARE(w.FileKey(), QByteArray("K2new"));
    QCOMPARE(w.cbCnvNbr->currentText(), QStringLiteral("A001"));

    bool asked = false;
    OnDialog<PayrollSaveDialog>(
        [](PayrollSaveDialog* d) {
          Type(d->EditKey, QStringLiteral("K2new"));
          d->btnOk->click();
        },
        &asked);
    QVERIFY(w.DoSave());
    QVERIFY(asked);
    QCOMPARE(ReadFileBack(path, 0).recordKey, QByteArray("K2new"));
  }

  void refreshAfterTheAgreementWasRemoved() {
    const QString path = config_->Path(QStringLiteral("gone.agf"));
    saveNew(path, QStringLiteral("A001"), QString::fromLatin1(kKey));
    PayrollWindow w;
    QVERIFY(w.DoOpen(path));
    // A refresh that finds the same key must leave the document alone, or every visit to the
    // agreement maintenance would make open documents ask to be saved.
    w.RefreshAgreements();  // nothing changed
    QVERIFY(!w.IsModified());
    QCOMPARE(w.FileKey(), kKey);
    AgreementRegistry& list = GetCnvList();
    list.Delete(list.IndexOf(list.FindByNumber("A001")));
    list.Save();
    w.RefreshAgreements();
    QVERIFY(w.IsModified());
    QVERIFY(w.FileKey().isEmpty());
    // The number belongs to the document and stays in the box, although the list no longer offers
    // it and findText gives -1. Only the key is lost with the registry entry.
    QCOMPARE(w.cbCnvNbr->currentText(), QStringLiteral("A001"));
    QCOMPARE(w.cbCnvNbr->findText(QStringLiteral("A001")), -1);
  }

  void openedDocumentSavesUnderTheNewKeyWithoutRefresh() {
    const QString path = config_->Path(QStringLiteral("rekey.agf"));
    saveNew(path, QStringLiteral("A001"), QString::fromLatin1(kKey));
    ReplaceKey(QStringLiteral("A001"), "K3");
    PayrollWindow w;
    // Unlike in fileUnderReplacedKeyStillOpens, RefreshAgreements is not called. DoSave itself
    // must notice that the current key K3 differs from the one the file was read with, ask for K3
    // and write, although nothing was edited.
    QVERIFY(w.DoOpen(path));
    bool asked = false;
    OnDialog<PayrollSaveDialog>(
        [](PayrollSaveDialog* d) {
          Type(d->EditKey, QStringLiteral("K3"));
          d->btnOk->click();
        },
        &asked);
    QVERIFY(w.DoSave());
    QVERIFY(asked);
    QCOMPARE(ReadFileBack(path, 0).recordKey, QByteArray("K3"));
  }

  void unchangedSaveWritesNothing() {
    const QString path = config_->Path(QStringLiteral("same.agf"));
    saveNew(path, QStringLiteral("A001"), QString::fromLatin1(kKey));
    const QByteArray before = readAll(path);

    const QByteArray stamp = ReadFileBack(path, 0).header.Value("TimeStamp");

    PayrollWindow w;
    QVERIFY(w.DoOpen(path));
    bool asked = false;
    // No dialog is expected. The script is there so that an unwanted one is cancelled and reported
    // through asked instead of blocking the test. The flag must be set to false after the save:
    // otherwise the timer polls on and would cancel the dialog that is wanted further down.
    auto guard =
        OnDialog<PayrollSaveDialog>([](PayrollSaveDialog* d) { d->btnCancel->click(); }, &asked);
    QVERIFY(w.DoSave());
    *guard = false;
    QVERIFY(!asked);
    // Byte for byte, so a rewrite with equal contents but a fresh time stamp would be caught too.
    QCOMPARE(readAll(path), before);
    // The clerk is told why nothing happened.
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("文件没有改动，不需要保存.")});
    prompter_->Clear();

    // A file of the first version is written anew (with a fresh time stamp).
    QByteArray versionOne = before;
    // Byte 8 is the file version. The 16 digest bytes at the end are left as they were, and the
    // open is expected to succeed all the same at version 1.
    versionOne[8] = 1;
    {
      // The inner block closes the file, and so writes its buffer out, before the window opens it.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(versionOne);
    }
    PayrollWindow old;
    QVERIFY(old.DoOpen(path));
    QCOMPARE(old.LoadedVersion(), 1);
    OnDialog<PayrollSaveDialog>(
        [](PayrollSaveDialog* d) {
          Type(d->EditKey, QString::fromLatin1(kKey));
          d->btnOk->click();
        },
        &asked);
    // Nothing was edited here either. The old version alone is reason enough to write, where the
    // current version above brought only the message.
    QVERIFY(old.DoSave());
    QVERIFY(asked);
    const ReadBack back = ReadFileBack(path, 0);
    QVERIFY(back.ok);
    QVERIFY(back.header.Value("TimeStamp") != stamp);
    QVERIFY(readAll(path) != versionOne);
    QCOMPARE(readAll(path)[8], char(2));
  }

  void unregisteredNumberSavesUnderTheStandardKey() {
    const QString path = config_->Path(QStringLiteral("loose.agf"));
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"张三", "6225001", "10"}});
    fillHeader(*w, QString());
    // The number is not in the list, so it goes into the combo box's line edit. No description is
    // found for it, and the clerk types one.
    Type(w->cbCnvNbr->lineEdit(), QStringLiteral("B777"));
    Type(w->EditCnvNam, QStringLiteral("未登记"));
    prompter_->QueueFile(path);
    QVERIFY(w->DoSave());  // no key to confirm: no dialog

    PayrollWindow refused;
    // The file was written without trouble but cannot be opened while its number is unknown to the
    // registry.
    QVERIFY(!refused.DoOpen(path));
    QCOMPARE(ReadFileBack(path, 0).failure, QStringLiteral("文件中协议号不匹配，或文件损坏."));
    AddAgreement(kAgreementPayroll, QStringLiteral("B777"), QStringLiteral("后登记"), "B7");
    PayrollWindow opened;
    QVERIFY(opened.DoOpen(path));
    // The agreement has the key B7 by now, yet the file was written under the standard key. It
    // opens, the records turn out to be under Settings::StandardKey(), and FileKey stays empty
    // because no agreement key was used.
    QVERIFY(opened.FileKey().isEmpty());
    QCOMPARE(ReadFileBack(path, 0).recordKey, Settings::StandardKey());
  }

  void headerChecksNameTheirControl() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // The checks run in a fixed order: data, number, description, currency, period. Each save gets
    // one check further because the test has just filled in what the previous message asked for,
    // which gives five refusals and five texts. Moving a check changes the expected list and the
    // focus assertions.
    QVERIFY(!w->DoSave());
    KeyRecords(*w, {{"张三", "6225001", "10"}});
    QVERIFY(!w->DoSave());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->cbCnvNbr));
    Type(w->cbCnvNbr->lineEdit(), QStringLiteral("Z999"));  // not registered: no description
    QVERIFY(!w->DoSave());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->EditCnvNam));
    // A registered number typed in full brings its description, as picking it does.
    Type(w->cbCnvNbr->lineEdit(), QStringLiteral("A00"));
    // "A00" matches no registered number, so the description is emptied. The next key completes
    // A001 and brings its description, without any choice from the list.
    QVERIFY(w->EditCnvNam->text().isEmpty());
    Keys(w->cbCnvNbr->lineEdit(), QStringLiteral("1"));
    QCOMPARE(w->EditCnvNam->text(), QStringLiteral("一月工资协议"));
    Type(w->EditCnvNam, QStringLiteral("说明"));
    QVERIFY(!w->DoSave());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->cbCcyNbr));
    w->cbCcyNbr->setCurrentIndex(3);
    Type(w->EditYear, QStringLiteral("20251"));
    // Five digits leave a month of one digit. The box shows it as 2025/1, and the save refuses the
    // period as not given.
    QCOMPARE(w->EditYear->text(), QStringLiteral("2025/1"));
    QVERIFY(!w->DoSave());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->EditYear));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("没有数据."), QStringLiteral("没有指定协议号."),
                          QStringLiteral("没有指定协议说明."), QStringLiteral("没有指定币种."),
                          QStringLiteral("没有指定代发年月.")}));
    for (const auto& shown : prompter_->ShownMessages()) QCOMPARE(shown.kind, MsgKind::Error);
  }

  void smsTakesChineseOnlyAndPreviews() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    Keys(w->EditSpecial, QStringLiteral("A1"));
    QVERIFY(w->EditSpecial->text().isEmpty());
    // Refused characters must not mark the document, since its contents are the same as before.
    QVERIFY(!w->IsModified());
    // Each key is judged by itself: x is dropped while the characters on both sides of it go in.
    Keys(w->EditSpecial, QStringLiteral("工x资"));
    QCOMPARE(w->EditSpecial->text(), QStringLiteral("工资"));
    QVERIFY(w->IsModified());
    QCOMPARE(
        w->lblPreview->text(),
        QStringLiteral("短信预览：您账户XXXX于X月X日入账代发种类（单位简称）（工资），币种XXXX"));
    // The limit is ten characters. Two are there already and nine are typed, so the last one, 九,
    // is dropped.
    Keys(w->EditSpecial, QStringLiteral("一二三四五六七八九"));
    QCOMPARE(w->EditSpecial->text(), QStringLiteral("工资一二三四五六七八"));
    // The filter that takes only Chinese must let editing keys pass, also when the box is full.
    QTest::keyClick(w->EditSpecial, Qt::Key_Backspace);
    QCOMPARE(w->EditSpecial->text(), QStringLiteral("工资一二三四五六七"));
    // Clears the text from code rather than by keys; the preview has to follow that as well and
    // lose its bracketed part.
    w->EditSpecial->clear();
    QCOMPARE(w->lblPreview->text(),
             QStringLiteral("短信预览：您账户XXXX于X月X日入账代发种类（单位简称），币种XXXX"));
  }

  void sortedOrderIsKeptOnlyWhenChosen() {
    for (const bool keep : {true, false}) {
      const QString path =
          config_->Path(keep ? QStringLiteral("kept.agf") : QStringLiteral("natural.agf"));
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      // The keyed order 2, 1, 3 differs from the account order 1, 2, 3, so the two results can be
      // told apart.
      KeyRecords(*w, {{"乙", "2", "2"}, {"甲", "1", "1"}, {"丙", "3", "3"}});
      fillHeader(*w, QStringLiteral("A002"));  // no key: the dialog is there for the order
      w->SortInfo.FirstField = "xEacNbr";
      w->ApplySort(&w->Table());
      prompter_->QueueFile(path);
      bool asked = false;
      OnDialog<PayrollSaveDialog>(
          [keep](PayrollSaveDialog* d) {
            // The dialog comes up for the order alone: the key box is disabled for want of a key,
            // and the sort choice is enabled and preset to keeping the order.
            QVERIFY(!d->EditKey->isEnabled());
            QVERIFY(d->cbIndex->isEnabled());
            QVERIFY(d->cbIndex->isChecked());
            d->cbIndex->setChecked(keep);
            d->btnOk->click();
          },
          &asked);
      QVERIFY(w->DoSave());
      QVERIFY(asked);
      const QStringList sorted{QStringLiteral("甲|1|1"), QStringLiteral("乙|2|2"),
                               QStringLiteral("丙|3|3")};
      const QStringList natural{QStringLiteral("乙|2|2"), QStringLiteral("甲|1|1"),
                                QStringLiteral("丙|3|3")};
      QCOMPARE(ReadFileBack(path, 0).rows, keep ? sorted : natural);
      // The choice also applies to the open window. When the sort is not kept, the table goes back
      // to the keyed order and its index is removed, so that screen and file agree.
      QCOMPARE(Rows(w->Table()), keep ? sorted : natural);
      QCOMPARE(w->Table().CurrentIndex().has_value(), keep);
    }
  }

  void totalFollowsEveryChange() {
    const QString returnPath = config_->Path(QStringLiteral("bank.agh"));
    WriteReturn(returnPath, kKey);
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // The window keeps a total of its own. This compares it with a sum taken afresh over the
    // records, after each kind of change that could make the two drift apart.
    auto same = [&w] { return w->TotalAmount() == SumOf(w->Table()); };

    KeyRecords(*w, {{"甲", "1", "1.5"}, {"乙", "2", "2.25"}, {"丙", "3", "3"}});
    QVERIFY(same());
    // Positions count from 0, so this is the second record, 2.25. Changing it to 10 gives 1.5 + 10
    // + 3 = 14.5.
    w->Table().MoveTo(1);
    OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
      Type(d->editxTrxAmt, QStringLiteral("10"));
      d->btnCancel->click();  // an edit not confirmed changes nothing
    });
    QVERIFY(!w->DoModify());
    QVERIFY(same());
    OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
      Type(d->editxTrxAmt, QStringLiteral("10"));
      d->btnOk->click();
      // OK stores the record but leaves the dialog open, so the script has to close it. DoModify
      // still returns true, because a record was changed before the cancel.
      d->btnCancel->click();
    });
    QVERIFY(w->DoModify());
    QCOMPARE(w->TotalAmount(), Currency::Parse("14.5"));
    QVERIFY(same());

    w->Table().Last();
    OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
      Type(d->editxTrxAmt, QStringLiteral("4"));  // was 3
      d->btnOk->click();
      d->btnCancel->click();
    });
    QVERIFY(w->DoCheck());
    // The last record went from 3 to 4: 1.5 + 10 + 4 = 15.5.
    QCOMPARE(w->TotalAmount(), Currency::Parse("15.5"));
    QVERIFY(same());

    prompter_->QueueAnswer(MsgResult::No);
    // The queued No stops the first attempt. The second call finds no queued answer, and the
    // prompter then lets the deletion go ahead.
    QVERIFY(!w->DoDelete());
    QVERIFY(w->DoDelete());
    QVERIFY(same());

    answerReturn(returnPath, false, kReturnAll);
    QVERIFY(w->RunPortCommand(QStringLiteral("miHuiPanTo")));
    // Two records are left after the deletion, and the return adds one succeeded and two failed
    // ones, since the existing data is not cleared.
    QCOMPARE(w->GetRecordCount(), 5);
    QVERIFY(same());
    answerReturn(returnPath, false, kReturnSucceeded);
    QVERIFY(w->RunPortCommand(QStringLiteral("miHuiPanTo")));
    QVERIFY(same());
    answerReturn(returnPath, true, kReturnFailed);
    QVERIFY(w->RunPortCommand(QStringLiteral("miHuiPanTo")));
    QCOMPARE(w->GetRecordCount(), 2);
    QCOMPARE(w->TotalAmount(), Currency::Parse("130.5"));
    QVERIFY(same());

    // A read that fails changes nothing, also with 清空现有数据: the old records go only when
    // new ones are stored.
    const QStringList before = Rows(w->Table());
    // Resets the mark left by the successful imports, so that the check below shows whether the
    // failed read sets it.
    w->SetModified(false);
    answerReturn(config_->Path(QStringLiteral("missing.agh")), true, kReturnAll);
    QVERIFY(!w->RunPortCommand(QStringLiteral("miHuiPanTo")));
    QCOMPARE(Rows(w->Table()), before);
    QCOMPARE(w->TotalAmount(), Currency::Parse("130.5"));
    QVERIFY(!w->IsModified());
    QVERIFY(same());
    // Nothing of these imports needed a review.
    QVERIFY(reviewed_.empty());

    KeyRecords(*w, {{"丁", "4", "4"}});
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(!w->DoClear());
    QVERIFY(w->DoClear());
    QCOMPARE(w->GetRecordCount(), 0);
    QVERIFY(same());
  }

  void resubmitFailedRecords() {
    const QString returnPath = config_->Path(QStringLiteral("jan.agh"));
    const QString path = config_->Path(QStringLiteral("again.agf"));
    WriteReturn(returnPath, kKey);
    {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      PortFileInfo asked;
      ReplacePortDialog([&asked, &returnPath](PortFileInfo& info) {
        // Keeps a copy of what the window put into the dialog before the answers are written over
        // it, so that both can be checked.
        asked = info;
        info.FileName = returnPath;
        info.ClearData = true;
        info.Option = kReturnFailed;
        return true;
      });
      QVERIFY(w->RunPortCommand(QStringLiteral("miHuiPanTo")));
      QCOMPARE(asked.Title, QStringLiteral("读取回盘文件"));
      QCOMPARE(asked.DefaultExt, QStringLiteral(".agh"));
      QCOMPARE(asked.ForRead, 1);
      // The new records carry the amounts that were asked for, 50 and 80.5, not the transacted 0
      // of the failed records.
      QCOMPARE(Rows(w->Table()), QStringList({QStringLiteral("李四|6225002|50"),
                                              QStringLiteral("王五|6225003|80.5")}));
      QCOMPARE(w->TotalAmount(), Currency::Parse("130.5"));
      QVERIFY(w->IsModified());
      // An import fills in no header here, so saveAs has to choose the agreement, the currency and
      // a period itself.
      saveAs(*w, path, QStringLiteral("A001"), QString::fromLatin1(kKey));
    }
    PayrollWindow reopened;
    QVERIFY(reopened.DoOpen(path));
    QCOMPARE(Rows(reopened.Table()),
             QStringList({QStringLiteral("李四|6225002|50"), QStringLiteral("王五|6225003|80.5")}));
    QCOMPARE(reopened.TotalAmount(), Currency::Parse("130.5"));
    QCOMPARE(reopened.FileKey(), kKey);
    QCOMPARE(ReadFileBack(path, 0).header.Value("TtlCnt"), QByteArray("2"));
  }

  // 王五 asked 80.50 and the bank paid 20.00 of it: 60.50 is asked for again, shown for
  // review before anything is stored.
  void partlyTransactedFailureAsksForWhatIsStillOwed() {
    const QString returnPath = config_->Path(QStringLiteral("part.agh"));
    WriteReturn(returnPath, kKey, "20");
    for (const int32_t part : {kReturnFailed, kReturnAll}) {
      // The reports pile up from one round to the next, and the count below must be that of a
      // single import.
      reviewed_.clear();
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      KeyRecords(*w, {{"甲", "1", "7.25"}});
      answerReturn(returnPath, false, part);
      QVERIFY(w->RunPortCommand(QStringLiteral("miHuiPanTo")));
      QStringList expected{QStringLiteral("甲|1|7.25")};
      // The new records go behind the keyed one, the succeeded ones before the failed ones,
      // whatever was keyed earlier.
      if (part == kReturnAll) expected << QStringLiteral("张三|6225001|100");
      expected << QStringLiteral("李四|6225002|50") << QStringLiteral("王五|6225003|60.5");
      QCOMPARE(Rows(w->Table()), expected);
      QCOMPARE(w->TotalAmount(), SumOf(w->Table()));
      QVERIFY(w->IsModified());
      QCOMPARE(int(reviewed_.size()), 1);
      const ImportReport& report = reviewed_[0];
      QCOMPARE(int(report.Problems().size()), 1);
      const ImportProblem& p = report.Problems()[0];
      QCOMPARE(p.severity, ProblemSeverity::Warning);
      QCOMPARE(p.where.source, QStringLiteral("失败"));
      // The place is counted within the failed list, so it stays the second record even when the
      // succeeded record is imported ahead of it.
      QCOMPARE(p.where.place, QStringLiteral("第2条记录"));
      QCOMPARE(p.message, QStringLiteral("原始金额 80.50，已成功 20.00：导入未付的 60.50"));
      QCOMPARE(report.TakenRecords(), part == kReturnAll ? 3 : 2);
      // The report counts what the import brings and not the record already in the table: 50 +
      // 60.5 = 110.5 for the failed records, and 100 more when all are taken.
      QCOMPARE(report.TakenAmount(), Currency::Parse(part == kReturnAll ? "210.5" : "110.5"));
    }
    // 取消 in the review stores nothing.
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"甲", "1", "7.25"}});
    w->SetModified(false);
    // Takes the place of the reviewer that collects into reviewed_ and refuses the import.
    ReplaceImportReviewer([](const ImportReport&) { return false; });
    // Clearing is asked for on purpose: the record keyed earlier must survive when the review is
    // refused.
    answerReturn(returnPath, true, kReturnFailed);
    QVERIFY(!w->RunPortCommand(QStringLiteral("miHuiPanTo")));
    QCOMPARE(Rows(w->Table()), QStringList(QStringLiteral("甲|1|7.25")));
    QCOMPARE(w->TotalAmount(), Currency::Parse("7.25"));
    QVERIFY(!w->IsModified());
  }

  void failedSaveKeepsDocumentAndFile() {
    std::unique_ptr<PayrollWindow> fresh(NewLaiPanWindow(0));
    KeyRecords(*fresh, {{"张三", "6225001", "10"}});
    fillHeader(*fresh, QStringLiteral("A002"));
    const QString title = fresh->Title();
    // The folder does not exist, so the file cannot be created. The document must stay new,
    // modified and under its old title.
    prompter_->QueueFile(config_->Path(QStringLiteral("no-such-folder/x.agf")));
    QVERIFY(!fresh->DoSave());
    QVERIFY(fresh->IsNewFile());
    QVERIFY(fresh->IsModified());
    QVERIFY(fresh->FileName().isEmpty());
    QCOMPARE(fresh->Title(), title);

    const QString path = config_->Path(QStringLiteral("kept.agf"));
    saveNew(path, QStringLiteral("A002"), QString());
    const QByteArray before = readAll(path);
    PayrollWindow opened;
    QVERIFY(opened.DoOpen(path));
    KeyRecords(opened, {{"李四", "6225002", "5"}});
    // The new file cannot be written in full: a file-size limit below its size.
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Lowers the soft limit only. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    const rlimit small{100, limit.rlim_max};
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later. A QVERIFY here would return from the test on failure
    // and leave the 100-byte limit in force for all tests after it.
    const bool saved = opened.DoSave();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QVERIFY(opened.IsModified());
    // The old contents must be complete, so a save may not write into the existing file before the
    // new contents are known to be whole.
    QCOMPARE(readAll(path), before);
    QCOMPARE(opened.TotalAmount(), Currency::Parse("15"));
  }

  void batchReturnBringsItsSucceededRecords() {
    RecordTable succeeded, failed;
    DefineBatchHuiPanTable(succeeded, true);
    DefineBatchHuiPanTable(failed, false);
    succeeded.Append();
    succeeded.SetAsText(succeeded.FieldIndex("zCltNam"), ToGbk(QStringLiteral("赵六")));
    // A batch return gives a name and an account but no amount, so the record is expected in the
    // table with 0 and the total stays at 5.
    succeeded.SetAsText(succeeded.FieldIndex("zEacNbr"), "6225009");
    succeeded.Post();
    failed.Append();
    failed.SetAsText(failed.FieldIndex("zCltNam"), ToGbk(QStringLiteral("钱七")));
    failed.Post();
    const QString path = config_->Path(QStringLiteral("open.bth"));
    StandardFormat op;
    op.PrimaryTable = &succeeded;
    op.SecondaryTable = &failed;
    op.FileKind = kBatchReturn;
    op.FileName = path;
    op.AgreementNo = "A001";
    op.Write();
    QCOMPARE(op.Status, kStatusOk);

    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"甲", "1", "5"}});
    PortFileInfo asked;
    ReplacePortDialog([&asked, &path](PortFileInfo& info) {
      asked = info;
      info.FileName = path;
      info.ClearData = false;
      return true;
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miBatchTo")));
    QCOMPARE(asked.DefaultExt, QStringLiteral(".bth"));
    QCOMPARE(Rows(w->Table()),
             QStringList({QStringLiteral("甲|1|5"), QStringLiteral("赵六|6225009|0")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("5"));
  }

  void openShowsTheFileAsItStands() {
    const QString path = config_->Path(QStringLiteral("odd.agk"));
    RecordTable table;
    DefineLaiPanTable(table);
    table.Append();
    table.SetAsText(0, ToGbk(QStringLiteral("甲")));
    table.SetAsText(1, "1");
    table.SetAsText(2, "10");
    table.Post();
    StandardFormat op;
    op.PrimaryTable = &table;
    op.FileKind = kWithholdingData;
    op.FileName = path;
    op.AgreementNo = "W001";
    op.AgreementKey = "Wkey";
    // Written through StandardFormat because the window would not produce such values: a currency
    // code without a name, Latin letters in the SMS text and a total of 999 over a single record
    // of 10. Opening must show them unchanged and not mark the document.
    for (const char* line : {"CnvNbr=W001", "CnvNam=x", "CcyNbr=99", "Year=2024", "Month=12",
                             "PayRmk=r", "Special=SMS ok", "TtlAmt=999", "TtlCnt=1"})
      op.HeaderValues().AddLine(line);
    op.Write();
    QCOMPARE(op.Status, kStatusOk);

    PayrollWindow w;
    QVERIFY(w.DoOpen(path));
    QCOMPARE(w.LaiPanKind(), uint8_t(1));
    QCOMPARE(w.Title(), QStringLiteral("代扣数据 ") + path);
    QCOMPARE(w.lblYear->text(), QStringLiteral("代扣年月:"));
    QCOMPARE(w.cbCcyNbr->currentText(), QStringLiteral("99 : 未知"));
    QCOMPARE(w.EditYear->text(), QStringLiteral("2024/12"));
    QCOMPARE(w.EditSpecial->text(), QStringLiteral("SMS ok"));
    // The records decide the total, not a header total that disagrees with them.
    QCOMPARE(w.TotalAmount(), Currency::Parse("10"));
    QVERIFY(!w.IsModified());
  }

  // What the reader noted is shown once the file is open: the newer version first, then the
  // account warning.
  void openTellsWhatTheReaderNoted_data() {
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("letter");
    QTest::addColumn<QStringList>("shown");
    const QString newerText = QStringLiteral("应用程序版本低于文件版本，请及时更新程序.");
    const QString accountText = QStringLiteral("账号字段有非数字字符，请检查标记为红色的记录.");
    // Each row gives the two switches and the messages expected for them, in the order in which
    // they must appear.
    QTest::newRow("plain") << false << false << QStringList();
    QTest::newRow("letter") << false << true << QStringList{accountText};
    QTest::newRow("newer") << true << false << QStringList{newerText};
    QTest::newRow("both") << true << true << QStringList{newerText, accountText};
  }
  void openTellsWhatTheReaderNoted() {
    QFETCH(bool, newer);
    QFETCH(bool, letter);
    QFETCH(QStringList, shown);
    const QString path = config_->Path(QStringLiteral("noted.agf"));
    RecordTable table;
    DefineLaiPanTable(table);
    table.Append();
    table.SetAsText(0, ToGbk(QStringLiteral("甲")));
    table.SetAsText(1, letter ? "62A5" : "6225");
    table.SetAsText(2, "10");
    table.Post();
    StandardFormat op;
    op.PrimaryTable = &table;
    op.FileKind = kPayrollData;
    op.FileName = path;
    op.AgreementNo = "A002";
    op.Write();
    QCOMPARE(op.Status, kStatusOk);
    if (newer) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QByteArray bytes = f.readAll();
      f.close();
      // One above the program's own version, so the row still means a newer file after the
      // program's version is raised.
      bytes[8] = char(StandardFormat::ProgramFileVersion() + 1);
      // The last 16 bytes are the MD5 of everything before them. They are replaced after the
      // version byte is changed, so that the file differs by its version and does not look
      // damaged.
      bytes.chop(16);
      bytes += Md5::ToBytes(Md5::Of(bytes));
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
    }

    PayrollWindow w;
    QVERIFY(w.DoOpen(path));
    QCOMPARE(prompter_->ShownTexts(), shown);
    for (const ScriptedPrompter::Shown& box : prompter_->ShownMessages()) {
      const bool plain = box.text.startsWith(QStringLiteral("应用程序版本"));
      // The version notice is a plain box, while the account message is a warning, so the kind is
      // compared only for the latter.
      QCOMPARE(box.plain, plain);
      if (!plain) QCOMPARE(box.kind, MsgKind::Warning);
    }
    // Neither remark stops the opening; the record is there in each of the four cases.
    QCOMPARE(Rows(w.Table()).size(), 1);
  }

  void openRefusesOtherFiles() {
    PayrollWindow w;
    QVERIFY(!w.DoOpen(config_->Path(QStringLiteral("x.agh"))));
    PayrollWindow missing;
    // A file that does not exist still sets the kind, because it comes from the extension, and
    // capital letters make no difference.
    QVERIFY(!missing.DoOpen(config_->Path(QStringLiteral("none.AGK"))));
    QCOMPARE(missing.LaiPanKind(), uint8_t(1));
  }

  void mainWindowShowsTheSummary() {
    // The registry of document windows is shared by the whole process, so it is emptied before
    // this test registers its own and again at the end.
    DocumentRegistry::Clear();
    RegisterDocumentWindows();
    MainWindow main;
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.miNewDaiFa->trigger();
    auto* w = qobject_cast<PayrollWindow*>(main.ActiveChild());
    QVERIFY(w != nullptr);
    QCOMPARE(main.StatusText(0), QStringLiteral("代发数据文件"));
    QCOMPARE(main.StatusText(1), QStringLiteral("新文件"));
    OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
      Type(d->editxEacNam, QStringLiteral("张三"));
      Type(d->editxEacNbr, QStringLiteral("6225001"));
      Type(d->editxTrxAmt, QStringLiteral("1234567.5"));
      d->btnOk->click();
      d->btnCancel->click();
    });
    // Goes through the main window's action rather than DoAdd, so the path from the action to the
    // active document and back to the status bar is covered.
    main.actAdd->trigger();
    QCOMPARE(main.StatusText(2), QStringLiteral("总笔数: 1  合计金额: 1,234,567.50"));
    QVERIFY(main.actDelete->isEnabled());
    main.actDelete->trigger();
    QCOMPARE(main.StatusText(2), QStringLiteral("总笔数: 0  合计金额: 0.00"));
    // Keeps the main window from finding unsaved changes when it is destroyed at the end of the
    // test.
    w->SetModified(false);
    DocumentRegistry::Clear();
  }

 private:
  // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user, so
  // the signal is emitted by hand to reach whatever the window does on a choice. The number must
  // be in the list, that is, registered for the window's kind.
  void chooseAgreement(PayrollWindow& w, const QString& number) {
    const int index = w.cbCnvNbr->findText(number);
    QVERIFY(index >= 0);
    w.cbCnvNbr->setCurrentIndex(index);
    emit w.cbCnvNbr->activated(index);
  }

  void fillHeader(PayrollWindow& w, const QString& number) {
    // With an empty number the agreement is left for the caller to type, as for numbers that are
    // not registered.
    if (!number.isEmpty()) chooseAgreement(w, number);
    w.cbCcyNbr->setCurrentIndex(0);
    Type(w.EditYear, QStringLiteral("202501"));
    Type(w.EditPayRmk, QStringLiteral("一月工资"));
    Type(w.EditSpecial, QStringLiteral("工资"));
  }

  // Saves a new document with one record under the agreement.
  void saveNew(const QString& path, const QString& number, const QString& key) {
    // Uses up one running number of the payroll kind; runningNumbersPerKind counts on that.
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    KeyRecords(*w, {{"张三", "6225001", "10"}});
    fillHeader(*w, number);
    saveAs(*w, path, number, key);
  }

  void saveAs(PayrollWindow& w, const QString& path, const QString& number, const QString& key) {
    // Fills in only what is missing, so a header set by fillHeader stays as it is and a window
    // straight after an import can be saved as well.
    if (w.cbCnvNbr->currentText() != number) chooseAgreement(w, number);
    if (w.cbCcyNbr->currentIndex() < 0) w.cbCcyNbr->setCurrentIndex(0);
    if (w.PeriodText().size() != 6) Type(w.EditYear, QStringLiteral("202502"));
    prompter_->QueueFile(path);
    bool asked = false;
    // Without a key no script is armed, so the table must not be sorted in that case: the dialog
    // would come up for the order and nobody would answer it.
    if (!key.isEmpty()) {
      OnDialog<PayrollSaveDialog>(
          [key](PayrollSaveDialog* d) {
            Type(d->EditKey, key);
            d->btnOk->click();
          },
          &asked);
    }
    QVERIFY(w.DoSave());
    // The dialog must have come exactly when a key was given, so each caller also checks that a
    // save without a key asks nothing.
    QCOMPARE(asked, !key.isEmpty());
    QVERIFY(QFile::exists(path));
  }

  void answerReturn(const QString& file, bool clear, int32_t part) {
    // The values are captured by copy because the answer is given later, when the import runs and
    // this helper has already returned.
    ReplacePortDialog([file, clear, part](PortFileInfo& info) {
      info.FileName = file;
      info.ClearData = clear;
      info.Option = part;
      return true;
    });
  }

  // Gives an empty array for a file that cannot be opened, the same as for an empty one.
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// The class is declared in a source file, so the generated .moc has to be included below it for
// Q_OBJECT to link.
QTEST_MAIN(LaiPanFormTest)
#include "payroll_window_test.moc"
