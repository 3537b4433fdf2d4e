// The agreement maintenance dialog: its lists, the edit panel, 新增/替换/删除 with their checks,
// applying the changes, the question on closing, and the main window's refresh afterwards.

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "dialogs/agreement_dialog.h"
#include "documents/document_window.h"
#include "records/layouts.h"
#include "registry/agreement_number_record.h"
#include "registry/agreement_registry.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text/gbk.h"

using namespace ordal;

namespace {

// A file that cannot be opened gives an empty array, just like an empty file. The comparisons of
// Config.dat before and after a step rely on init() having saved it first.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the registry's own order, in which the current number comes first: ABC replaced by FIN
// gives FIN, ABC.
QStringList Numbers(const AgreementItem& item) {
  QStringList numbers;
  for (const AgreementNumberRecord& n : item.Numbers) numbers.append(QString::fromLatin1(n.Number));
  return numbers;
}

// A payroll window of the main window that counts the refreshes of its agreement list.
class CountingLaiPan : public DocumentWindow {
 public:
  // Answering as a payroll window is what makes the main window's refresh of agreement lists reach
  // this one.
  WindowKind WindowClass() const override { return WindowKind::Payroll; }
  void RefreshAgreements() override { ++refreshes; }
  int refreshes = 0;
};

// Writes a payroll data file under an agreement number and key.
bool WritePayroll(const QString& path, const QByteArray& number, const QByteArray& key) {
  RecordTable table;
  DefineLaiPanTable(table);
  table.Append();
  table.SetAsText(table.FieldIndex("xEacNam"), ToGbk(QStringLiteral("张三")));
  table.SetAsText(table.FieldIndex("xEacNbr"), "6225000000000001");
  table.SetAsText(table.FieldIndex("xTrxAmt"), "100");
  table.Post();
  StandardFormat op;
  op.FileName = path;
  op.FileKind = kPayrollData;
  op.PrimaryTable = &table;
  op.AgreementNo = number;
  op.AgreementKey = key;
  // The number goes in twice, as AgreementNo and as a header line. The key is passed in and not
  // looked up, so a file can be made under a key that the dialog later replaces.
  op.HeaderValues().AddLine("CnvNbr=" + number);
  op.Write();
  return op.Status == kStatusOk;
}

// Another program (ordal-cli, another window) adding an agreement and saving Config.dat.
void AnotherProgramAdds(const QByteArray& number, const QString& description) {
  // A registry object of its own stands for the other process. It changes Config.dat but not the
  // registry that GetCnvList() holds, and loading first keeps the agreements already in the file.
  AgreementRegistry other;
  other.Load();
  AgreementItem& item = other.Add();
  item.Kind = kAgreementPayroll;
  item.Description = ToGbk(description);
  item.SetCurrent(number, "kother");
  other.Save();
}

bool ReadPayroll(const QString& path) {
  RecordTable table;
  DefineLaiPanTable(table);
  StandardFormat op;
  op.FileName = path;
  op.FileKind = kPayrollData;
  op.PrimaryTable = &table;
  // No number or key is given, unlike when writing. A successful read therefore shows that the
  // registry still has a key that fits the file.
  op.Read();
  return op.Status == kStatusOk && table.RecordCount() == 1;
}

}  // namespace

// Each test works on a new dialog over a registry of two agreements, payroll ABC with key k1 and
// withholding W01 with key wkey0001. Tests fill the edit boxes, click the buttons and then look in
// up to three places: the lists, the registry in memory, and Config.dat read back from disk.
// Questions and messages go to a scripted prompter, which records them and gives queued answers.
class BaseInfoDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    config_ = std::make_unique<QTemporaryDir>();
    QVERIFY(config_->isValid());
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                        config_->filePath(QStringLiteral("ordal.ini"))));
    // This comes before anything touches the registry file, so the Save below writes Config.dat
    // into the temporary folder and not into the user's own. Settings are reset after it so that
    // values from an earlier folder are not kept.
    AppPaths::SetConfigDirOverride(config_->path());
    Settings::Reset();
    AgreementRegistry& registry = GetCnvList();
    registry.Clear();
    AgreementItem& payroll = registry.Add();
    payroll.Kind = kAgreementPayroll;
    payroll.Description = ToGbk(QStringLiteral("总部工资"));
    payroll.SetCurrent("ABC", "k1");
    AgreementItem& withholding = registry.Add();
    withholding.Kind = kAgreementWithholding;
    withholding.Description = ToGbk(QStringLiteral("水费代扣"));
    withholding.SetCurrent("W01", "wkey0001");
    registry.Save();
    // Saved and read back, so memory and file agree when the dialog is created. The dialog refuses
    // to save over a file that has changed in the meantime, and the tests must start without such
    // a difference.
    registry.Load();
    prompter_ = std::make_unique<ScriptedPrompter>();
    SetPrompter(prompter_.get());
    dialog_ = std::make_unique<AgreementDialog>(registry);
    dialog_->show();
  }
  void cleanup() {
    // The dialog goes first, while its prompter is still installed and its folder still in use.
    // The prompter is then unhooked, because the next init() replaces the object the pointer
    // refers to.
    dialog_.reset();
    SetPrompter(nullptr);
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

  void listsShowAgreementsWithoutTheirKeys() {
    AgreementDialog& d = *dialog_;
    QCOMPARE(d.Heading(), QStringLiteral("协议号维护"));
    QCOMPARE(d.btnOk->text(), QStringLiteral("保存"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("关闭"));
    QCOMPARE(d.PageControl1->tabText(0), QStringLiteral("代发协议"));
    QCOMPARE(d.PageControl1->tabText(1), QStringLiteral("代扣协议"));
    QCOMPARE(d.ActiveKind(), int(kAgreementPayroll));
    for (QTreeWidget* list : {d.ListView1, d.ListView2}) {
      QCOMPARE(list->columnCount(), 3);
      QCOMPARE(list->headerItem()->text(0), QStringLiteral("协议号"));
      QCOMPARE(list->headerItem()->text(1), QStringLiteral("协议说明"));
      QCOMPARE(list->headerItem()->text(2), QStringLiteral("协议密钥"));
      QCOMPARE(list->columnWidth(0), 100);
      QCOMPARE(list->columnWidth(1), 200);
      QCOMPARE(list->columnWidth(2), 80);
      QCOMPARE(list->topLevelItemCount(), 1);
    }
    QTreeWidgetItem* payroll = d.ListView1->topLevelItem(0);
    QCOMPARE(payroll->text(0), QStringLiteral("ABC"));
    QCOMPARE(payroll->text(1), QStringLiteral("总部工资"));
    // The mask has one star for each character of the key: k1 gives two, wkey0001 eight.
    QCOMPARE(payroll->text(2), QStringLiteral("**"));
    QTreeWidgetItem* withholding = d.ListView2->topLevelItem(0);
    QCOMPARE(withholding->text(2), QStringLiteral("********"));
    // The key is in no cell and no role of the lists.
    for (QTreeWidgetItem* item : {payroll, withholding}) {
      for (int column = 0; column < 3; ++column) {
        for (int role : {Qt::DisplayRole, Qt::UserRole, Qt::ToolTipRole, Qt::AccessibleTextRole}) {
          const QString value = item->data(column, role).toString();
          QVERIFY(!value.contains(QStringLiteral("k1")) && !value.contains(QStringLiteral("wkey")));
        }
      }
    }

    // Without a selection: empty boxes, no 替换 or 删除.
    QVERIFY(!d.btnReplace->isEnabled());
    QVERIFY(!d.btnDelete->isEnabled());
    QVERIFY(d.EditCnvNbr->text().isEmpty());
    // Selecting the row fills the panel. The key goes into both boxes, so a replacement that
    // leaves it alone still passes the check that the two entries agree.
    d.ListView1->setCurrentItem(payroll);
    QVERIFY(d.btnReplace->isEnabled());
    QVERIFY(d.btnDelete->isEnabled());
    QCOMPARE(d.EditCnvNbr->text(), QStringLiteral("ABC"));
    QCOMPARE(d.EditCnvNam->text(), QStringLiteral("总部工资"));
    QCOMPARE(d.EditKey->text(), QStringLiteral("k1"));
    QCOMPARE(d.EditKey2->text(), QStringLiteral("k1"));
    QCOMPARE(d.EditKey->echoMode(), QLineEdit::Password);
    QCOMPARE(d.EditKey2->echoMode(), QLineEdit::Password);
    // The key is limited to 8 characters, which wkey0001 fills exactly.
    QCOMPARE(d.EditKey->maxLength(), 8);
    QCOMPARE(d.EditCnvNam->maxLength(), 100);
  }

  void pagesShareColumnWidthsAndTheEditPanel() {
    AgreementDialog& d = *dialog_;
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
    // The width is changed on the page in front and must be found on the other page after
    // switching. It is tried in both directions, 260 going to the second page and 140 coming back.
    d.ListView1->setColumnWidth(1, 260);
    d.PageControl1->setCurrentIndex(1);
    QCOMPARE(d.ListView2->columnWidth(1), 260);
    QVERIFY(d.EditPanel->isVisible());
    // Both pages use a single edit panel that moves to the page in front, hence the check of its
    // ancestor.
    QVERIFY(d.PageControl1->widget(1)->isAncestorOf(d.EditPanel));
    QCOMPARE(d.ActiveKind(), int(kAgreementWithholding));
    // The withholding list has no selection yet.
    QVERIFY(!d.btnReplace->isEnabled());
    QVERIFY(d.EditCnvNbr->text().isEmpty());
    d.ListView2->setColumnWidth(0, 140);
    d.PageControl1->setCurrentIndex(0);
    QCOMPARE(d.ListView1->columnWidth(0), 140);
    QVERIFY(d.PageControl1->widget(0)->isAncestorOf(d.EditPanel));
    // Each list keeps its own current row, so coming back puts the payroll agreement into the
    // boxes again without a new selection.
    QCOMPARE(d.EditCnvNbr->text(), QStringLiteral("ABC"));
  }

  void entryChecks_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The number is one blank and not empty text, and the next row uses two blanks for the
    // description: both boxes are judged after trimming. The last column is the object name of the
    // box that must get the focus.
    QTest::newRow("no number") << " "
                               << "工资"
                               << ""
                               << ""
                               << "请输入协议号！"
                               << "EditCnvNbr";
    QTest::newRow("no description") << "N1"
                                    << "  "
                                    << ""
                                    << ""
                                    << "请输入协议说明！"
                                    << "EditCnvNam";
    QTest::newRow("keys differ") << "N1"
                                 << "工资"
                                 << "a"
                                 << "b"
                                 << "两次输入的密钥不一致！"
                                 << "EditKey";
    // Compared before trimming.
    QTest::newRow("blank kept in one") << "N1"
                                       << "工资"
                                       << " k1"
                                       << "k1"
                                       << "两次输入的密钥不一致！"
                                       << "EditKey";
    // Case aside, across both lists.
    QTest::newRow("case only") << "abc"
                               << "工资"
                               << ""
                               << ""
                               << "协议号已经存在！"
                               << "EditCnvNbr";
    QTest::newRow("withholding number") << "w01"
                                        << "工资"
                                        << ""
                                        << ""
                                        << "协议号已经存在！"
                                        << "EditCnvNbr";
  }

  void entryChecks() {
    QFETCH(QString, number);
    QFETCH(QString, description);
    QFETCH(QString, key);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    AgreementDialog& d = *dialog_;
    d.activateWindow();
    d.EditCnvNbr->setText(number);
    d.EditCnvNam->setText(description);
    d.EditKey->setText(key);
    d.EditKey2->setText(confirm);
    QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    // Exactly one message is expected, so checking stops at the first problem found.
    QCOMPARE(prompter_->ShownTexts(), QStringList(message));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Information);
    QVERIFY(d.focusWidget() != nullptr);
    // focusWidget() of a window gives the child that last asked for the focus, even while the
    // window is not active, so the result does not hang on the platform's window handling.
    QCOMPARE(d.focusWidget()->objectName(), focus);
    QCOMPARE(d.ListView1->topLevelItemCount(), 1);
    // A refused entry must leave no trace: no new row, and nothing that would bring up the
    // question on closing.
    QVERIFY(!d.IsChanged());
  }

  void replacingToAnotherCaseIsRefused() {
    AgreementDialog& d = *dialog_;
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
    // abc clashes with ABC although that is the very row being replaced. A number that differs
    // only in case is not accepted as a new one, even for its own agreement.
    d.EditCnvNbr->setText(QStringLiteral("abc"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("协议号已经存在！")));
    QCOMPARE(d.ListView1->topLevelItem(0)->text(0), QStringLiteral("ABC"));
    // The same entry again changes nothing.
    prompter_->Clear();
    // After trimming this is the number the row already has, so the click passes the checks but is
    // not recorded as a change.
    d.EditCnvNbr->setText(QStringLiteral(" ABC "));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QVERIFY(!d.IsChanged());
  }

  void addedThenReplacedIsOneAgreement() {
    AgreementDialog& d = *dialog_;
    d.EditCnvNbr->setText(QStringLiteral(" N1 "));
    d.EditCnvNam->setText(QStringLiteral(" 分公司工资 "));
    d.EditKey->setText(QStringLiteral(" s3 "));
    d.EditKey2->setText(QStringLiteral(" s3 "));
    QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QVERIFY(d.IsChanged());
    QCOMPARE(d.ListView1->topLevelItemCount(), 2);
    QTreeWidgetItem* added = d.ListView1->topLevelItem(1);
    QCOMPARE(added->text(0), QStringLiteral("N1"));
    QCOMPARE(added->text(1), QStringLiteral("分公司工资"));
    // The key was typed with a blank at each end, four characters in all. Two stars show that it
    // was trimmed before it was stored in the row.
    QCOMPARE(added->text(2), QStringLiteral("**"));
    QCOMPARE(d.ListView1->currentItem(), added);
    QVERIFY(!added->isSelected());
    // Nothing reaches the registry before 保存.
    QVERIFY(GetCnvList().FindByNumber("N1") == nullptr);

    // The new row is already current but not selected, as checked above. This call selects it and
    // brings its values into the boxes for 替换.
    d.ListView1->setCurrentItem(added);
    QCOMPARE(d.EditKey->text(), QStringLiteral("s3"));
    d.EditCnvNbr->setText(QStringLiteral("N2"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    QCOMPARE(added->text(0), QStringLiteral("N2"));
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    AgreementRegistry& registry = GetCnvList();
    // Read again from Config.dat, so the checks below see what was saved and not what was left in
    // memory.
    registry.Load();
    QCOMPARE(registry.Count(), 3);
    const AgreementItem* item = registry.FindByNumber("N2");
    QVERIFY(item != nullptr);
    // N1 was never saved, so it does not stay behind as an older number. A saved number does, as
    // numberReplacedTwiceKeepsRegistryAndFinalNumber shows for ABC.
    QCOMPARE(Numbers(*item), QStringList(QStringLiteral("N2")));
    QCOMPARE(item->Kind, kAgreementPayroll);
    QCOMPARE(item->CurrentKey(), QByteArray("s3"));  // the blanks at both ends filtered
    QCOMPARE(FromGbk(item->Description), QStringLiteral("分公司工资"));
    QVERIFY(!registry.HasNumber("N1"));
  }

  void replacedKeyKeepsOlderFilesOpen() {
    const QString file = config_->filePath(QStringLiteral("old.agf"));
    // Written while k1 is still the current key, to be opened again once k2 has taken its place.
    QVERIFY(WritePayroll(file, "ABC", "k1"));
    AgreementDialog& d = *dialog_;
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
    d.EditKey->setText(QStringLiteral("k2"));
    d.EditKey2->setText(QStringLiteral("k2"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    // k2 is as long as k1, so the masked cell looks the same before and after. Only IsChanged
    // shows that the replacement was taken.
    QCOMPARE(d.ListView1->topLevelItem(0)->text(2), QStringLiteral("**"));
    QVERIFY(d.IsChanged());
    QTest::mouseClick(d.btnOk, Qt::LeftButton);

    AgreementRegistry& registry = GetCnvList();
    registry.Load();
    QCOMPARE(registry.KeyOf("ABC"), QByteArray("k2"));
    // The old key stays with the number behind the new one. Reading the file at the end depends on
    // it, since that file was written under k1.
    QVERIFY(registry.HasKey("ABC", "k1"));
    QCOMPARE(registry.Count(), 2);
    QVERIFY(ReadPayroll(file));
  }

  void numberReplacedTwiceKeepsRegistryAndFinalNumber() {
    AgreementDialog& d = *dialog_;
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
    d.EditCnvNbr->setText(QStringLiteral("MID"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    // The second replacement works on the same row without selecting it again, so the row has to
    // stay selected after the first.
    d.EditCnvNbr->setText(QStringLiteral("FIN"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    AgreementRegistry& registry = GetCnvList();
    registry.Load();
    const AgreementItem* item = registry.FindByNumber("FIN");
    QVERIFY(item != nullptr);
    // MID existed only inside the dialog and is dropped. ABC was in the registry before, so it is
    // kept behind the new number with age 1, while FIN has age 0.
    QCOMPARE(Numbers(*item), QStringList({"FIN", "ABC"}));
    QCOMPARE(item->Numbers[0].Age, 0);
    QCOMPARE(item->Numbers[1].Age, 1);
    QVERIFY(!registry.HasNumber("MID"));
    QCOMPARE(registry.Count(), 2);
  }

  void deletingAReplacedRowDeletesTheAgreement() {
    AgreementDialog& d = *dialog_;
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
    // The row now shows XYZ but still stands for the agreement saved as ABC. Deleting it has to
    // remove that agreement and not merely undo the replacement.
    d.EditCnvNbr->setText(QStringLiteral("XYZ"));
    QTest::mouseClick(d.btnReplace, Qt::LeftButton);

    // Answers are queued before the click, because the question is asked and answered while the
    // click is being handled.
    prompter_->QueueAnswer(MsgResult::Cancel);
    QTest::mouseClick(d.btnDelete, Qt::LeftButton);
    QCOMPARE(d.ListView1->topLevelItemCount(), 1);
    QCOMPARE(prompter_->ShownMessages()[0].text,
             QStringLiteral("删除协议号可能会导致使用该协议号生成的文件无法打开，如果要修改协议号，"
                            "请使用“替换”按钮。\n确定要删除该协议号吗？"));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Question);
    QCOMPARE(prompter_->ShownMessages()[0].buttons, MsgButtons::OkCancel);

    prompter_->QueueAnswer(MsgResult::Ok);
    QTest::mouseClick(d.btnDelete, Qt::LeftButton);
    // With the last row gone there is no selection left, so 删除 is disabled and the boxes are
    // empty.
    QCOMPARE(d.ListView1->topLevelItemCount(), 0);
    QVERIFY(!d.btnDelete->isEnabled());
    QVERIFY(d.EditCnvNbr->text().isEmpty());
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    AgreementRegistry& registry = GetCnvList();
    registry.Load();
    // Two agreements less one leaves W01, which the deletion on the payroll page must not touch.
    QCOMPARE(registry.Count(), 1);
    QVERIFY(!registry.HasNumber("ABC"));
    QVERIFY(!registry.HasNumber("XYZ"));
    QVERIFY(registry.FindByNumber("W01") != nullptr);
  }

  void deletingANewRowIsNoChange() {
    AgreementDialog& d = *dialog_;
    const QByteArray before = ReadAll(AgreementRegistry::FileName());
    // The kind of a new agreement follows from the page in front, so the row must appear in the
    // withholding list and leave the payroll list alone.
    d.PageControl1->setCurrentIndex(1);
    d.EditCnvNbr->setText(QStringLiteral("W02"));
    d.EditCnvNam->setText(QStringLiteral("电费代扣"));
    QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    QCOMPARE(d.ListView2->topLevelItemCount(), 2);
    QCOMPARE(d.ListView1->topLevelItemCount(), 1);
    d.ListView2->setCurrentItem(d.ListView2->topLevelItem(1));
    QTest::mouseClick(d.btnDelete, Qt::LeftButton);  // the prompter answers OK
    QCOMPARE(d.ListView2->topLevelItemCount(), 1);
    // The editor's rows are checked beside the list, since a row could vanish from view while the
    // pending agreement stayed behind and was saved.
    QCOMPARE(d.Editor().Rows(kAgreementWithholding).size(), 1);
    // Nothing of the registry was deleted: saving writes the same registry again.
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QCOMPARE(ReadAll(AgreementRegistry::FileName()), before);
  }

  void closingAsksAboutChanges() {
    AgreementDialog& d = *dialog_;
    const QByteArray before = ReadAll(AgreementRegistry::FileName());
    // Without changes 关闭 asks nothing.
    QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QVERIFY(!d.isVisible());

    // Each dialog made here holds one unsaved agreement, NEW. The first must leave nothing of it
    // in the registry, or the second could not add the same number again.
    auto changed = [] {
      auto dialog = std::make_unique<AgreementDialog>(GetCnvList());
      dialog->show();
      dialog->EditCnvNbr->setText(QStringLiteral("NEW"));
      dialog->EditCnvNam->setText(QStringLiteral("新协议"));
      dialog->btnAddClick();
      return dialog;
    };
    auto first = changed();
    prompter_->QueueAnswer(MsgResult::Cancel);
    QTest::mouseClick(first->btnCancel, Qt::LeftButton);
    QVERIFY(first->isVisible());
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("关闭之前是否保存修改？")));
    QCOMPARE(prompter_->ShownMessages()[0].buttons, MsgButtons::YesNoCancel);
    prompter_->QueueAnswer(MsgResult::No);
    // Closing the window directly has to ask the same question as the 关闭 button. With 否 it closes
    // and Config.dat keeps its bytes.
    QVERIFY(first->close());
    QCOMPARE(first->result(), int(QDialog::Rejected));
    QCOMPARE(ReadAll(AgreementRegistry::FileName()), before);
    QVERIFY(GetCnvList().FindByNumber("NEW") == nullptr);

    auto second = changed();
    prompter_->QueueAnswer(MsgResult::Yes);
    QTest::mouseClick(second->btnCancel, Qt::LeftButton);
    QVERIFY(!second->isVisible());
    // The result stays Rejected although the change was saved. It follows the button that was
    // pressed, so a caller cannot tell from it that nothing was written.
    QCOMPARE(second->result(), int(QDialog::Rejected));
    GetCnvList().Load();
    QVERIFY(GetCnvList().FindByNumber("NEW") != nullptr);
  }

  void failedSaveKeepsTheDialogOpen() {
    AgreementDialog& d = *dialog_;
    d.EditCnvNbr->setText(QStringLiteral("N9"));
    d.EditCnvNam->setText(QStringLiteral("工资"));
    d.btnAddClick();
    // A folder where Config.dat is a folder: the registry cannot be written there.
    QTemporaryDir blocked;
    QVERIFY(QDir(blocked.path()).mkdir(QStringLiteral("Config.dat")));
    // The folder is switched only after the dialog was opened, so reading has worked and the save
    // alone fails.
    AppPaths::SetConfigDirOverride(blocked.path());
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    QVERIFY(!prompter_->ShownTexts()[0].isEmpty());

    AppPaths::SetConfigDirOverride(config_->path());
    // The same dialog saves on the second click without N9 being entered again, so the failed
    // attempt must have kept the pending change.
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    GetCnvList().Load();
    QVERIFY(GetCnvList().FindByNumber("N9") != nullptr);
  }

  void savingAfterAnotherProgramSavedShowsItsChanges() {
    AgreementDialog& d = *dialog_;
    d.EditCnvNbr->setText(QStringLiteral("N1"));
    d.EditCnvNam->setText(QStringLiteral("本窗口"));
    d.btnAddClick();
    // Selecting a row fills the edit boxes. That they are empty at the end shows that reading the
    // registry again also drops the selection.
    d.ListView2->setCurrentItem(d.ListView2->topLevelItem(0));
    // This save comes after the dialog took its rows from the registry, so Config.dat is no longer
    // the file the pending change was based on.
    AnotherProgramAdds("OTHER", QStringLiteral("其他程序"));
    const QByteArray theirs = ReadAll(AgreementRegistry::FileName());

    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("配置文件Config.dat已被其他程序修改，列表现在显示修改后的"
                                        "协议。本窗口中的修改没有保存，请重新输入后再保存。")));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Warning);
    // Nothing of theirs was overwritten, and the lists show the file as it is now.
    QCOMPARE(ReadAll(AgreementRegistry::FileName()), theirs);
    QCOMPARE(d.ListView1->topLevelItemCount(), 2);
    QCOMPARE(d.ListView1->topLevelItem(0)->text(0), QStringLiteral("ABC"));
    QCOMPARE(d.ListView1->topLevelItem(1)->text(0), QStringLiteral("OTHER"));
    QCOMPARE(d.ListView1->topLevelItem(1)->text(1), QStringLiteral("其他程序"));
    QCOMPARE(d.ListView2->topLevelItemCount(), 1);
    // N1 is given up with the reread, so there is nothing left to save. Reread() is what still
    // tells that the registry was loaded again.
    QVERIFY(!d.IsChanged());
    QVERIFY(d.Reread());
    QVERIFY(d.EditCnvNbr->text().isEmpty());

    // Entered again, the change is saved beside theirs.
    prompter_->Clear();
    d.EditCnvNbr->setText(QStringLiteral("N1"));
    d.EditCnvNam->setText(QStringLiteral("本窗口"));
    d.btnAddClick();
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QVERIFY(prompter_->ShownTexts().isEmpty());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    AgreementRegistry disk;
    disk.Load();
    // The four are ABC and W01 from init(), OTHER from the other program, and N1.
    QCOMPARE(disk.Count(), 4);
    QVERIFY(disk.FindByNumber("OTHER") != nullptr);
    QVERIFY(disk.FindByNumber("N1") != nullptr);
    QVERIFY(disk.FindByNumber("W01") != nullptr);
  }

  void closingWithYesAfterAnotherProgramSavedKeepsTheDialogOpen() {
    AgreementDialog& d = *dialog_;
    d.EditCnvNbr->setText(QStringLiteral("N1"));
    d.EditCnvNam->setText(QStringLiteral("本窗口"));
    d.btnAddClick();
    AnotherProgramAdds("OTHER", QStringLiteral("其他程序"));
    const QByteArray theirs = ReadAll(AgreementRegistry::FileName());
    prompter_->QueueAnswer(MsgResult::Yes);
    QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    QVERIFY(d.isVisible());
    // The first message is the question about saving, answered 是. The second is the warning that
    // the save was refused, and after it the dialog stays open as it does with 保存.
    QCOMPARE(prompter_->ShownMessages().size(), size_t(2));
    QCOMPARE(prompter_->ShownMessages()[1].kind, MsgKind::Warning);
    QCOMPARE(ReadAll(AgreementRegistry::FileName()), theirs);
    QCOMPARE(d.ListView1->topLevelItem(1)->text(0), QStringLiteral("OTHER"));
  }

  void openingShowsWhatAnotherProgramSaved() {
    ForgetDialogAndRegisterWindows();
    MainWindow main;
    CountingLaiPan* laiPan = ShowWithPayrollWindow(main);
    // The registry in memory was read before; another program saves after that.
    QVERIFY(GetCnvList().FindByNumber("OTHER") == nullptr);
    AnotherProgramAdds("OTHER", QStringLiteral("其他程序"));

    QStringList shown;
    // trigger() returns only when the modal dialog is closed, so what happens inside has to be
    // arranged beforehand. The zero timer fires in the dialog's own event loop, when the dialog is
    // the active modal widget.
    QTimer::singleShot(0, [&shown] {
      auto* d = qobject_cast<AgreementDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      for (int i = 0; i < d->ListView1->topLevelItemCount(); ++i)
        shown << d->ListView1->topLevelItem(i)->text(0);
      d->btnCancel->click();  // no change: closes without a question
    });
    main.miBasicInfo->trigger();
    QCOMPARE(shown, QStringList({"ABC", "OTHER"}));
    // The payroll windows list the agreements of the registry read again.
    QCOMPARE(laiPan->refreshes, 1);
    QVERIFY(GetCnvList().FindByNumber("OTHER") != nullptr);
    // Marked as unmodified so that closing the windows does not stop at a question about saving
    // the document.
    laiPan->SetModified(false);
    main.closeAll();
    DocumentRegistry::Clear();
  }

  void mainWindowRefreshesPayrollWindowsAfterSaving() {
    ForgetDialogAndRegisterWindows();
    MainWindow main;
    CountingLaiPan* laiPan = ShowWithPayrollWindow(main);

    // 保存 after a change: every payroll window reloads its agreements.
    bool seen = false;
    // The flag proves that the dialog was really found. Without it, a timer that met no dialog
    // would leave only the later checks to fail, with a less clear reason.
    QTimer::singleShot(0, [&seen] {
      auto* d = qobject_cast<AgreementDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      seen = true;
      d->EditCnvNbr->setText(QStringLiteral("M1"));
      d->EditCnvNam->setText(QStringLiteral("主窗口"));
      d->btnAddClick();
      d->btnOk->click();
    });
    main.miBasicInfo->trigger();
    QVERIFY(seen);
    // 保存 was pressed with one agreement added, which brings exactly one refresh. The count is not
    // reset, so the check further down compares with this same 1.
    QCOMPARE(laiPan->refreshes, 1);
    QVERIFY(GetCnvList().FindByNumber("M1") != nullptr);

    // 保存 without a change, and 是 to the closing question, refresh nothing.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<AgreementDialog*>(QApplication::activeModalWidget())) {
        d->btnOk->click();
      }
    });
    main.miBasicInfo->trigger();
    QTimer::singleShot(0, [this] {
      if (auto* d = qobject_cast<AgreementDialog*>(QApplication::activeModalWidget())) {
        d->EditCnvNbr->setText(QStringLiteral("M2"));
        d->EditCnvNam->setText(QStringLiteral("主窗口"));
        d->btnAddClick();
        // Queued before the click for the same reason as elsewhere. The lambda captures this only
        // to reach the prompter.
        prompter_->QueueAnswer(MsgResult::Yes);
        d->btnCancel->click();
      }
    });
    main.miBasicInfo->trigger();
    QCOMPARE(laiPan->refreshes, 1);
    // The count alone could also mean that M2 was lost. Reading Config.dat again shows that it was
    // saved and that only the refresh did not take place.
    GetCnvList().Load();
    QVERIFY(GetCnvList().FindByNumber("M2") != nullptr);
    laiPan->SetModified(false);
    main.closeAll();
    DocumentRegistry::Clear();
  }

 private:
  // The main window opens an agreement dialog of its own, so the one made by init() is dropped
  // first. Clearing the registry before registering keeps window types from an earlier test from
  // being there twice.
  void ForgetDialogAndRegisterWindows() {
    dialog_.reset();
    DocumentRegistry::Clear();
    RegisterDocumentWindows();
  }
  // The window is handed to the main window with AddDocument and is not deleted here. Callers may
  // use the pointer only while the main window still holds the document.
  static CountingLaiPan* ShowWithPayrollWindow(MainWindow& main) {
    main.show();
    auto* laiPan = new CountingLaiPan;
    main.AddDocument(laiPan);
    return laiPan;
  }

  // Members are destroyed in reverse order, so the dialog goes before the prompter it asks and the
  // prompter before the folder. Keep this order when adding members.
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<AgreementDialog> dialog_;
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(BaseInfoDialogTest)
#include "agreement_dialog_test.moc"
