// The return-export dialog: its set-up from the record, leaving the boxes, the checks on 确定,
// the answer, and AskReturnExportFiles over it.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "datafiles/port_file_info.h"
#include "formats/port_dialog.h"
#include "formats/port_file_choice.h"
#include "formats/return_export_dialog.h"
#include "scripted_prompter.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

// Drives the return-export dialog through its own widgets, either as an object built in the slot
// or through a modal call such as ShowReturnExportDialog. A modal call blocks until the dialog
// closes, so WhenShown queues the typing and clicking beforehand. Info builds the record a dialog
// starts from, and after 确定 the same record carries the answer. Meanwhile the scripted prompter
// collects the messages and answers the questions, and folder_ names a real temporary folder to
// export to.
ReturnExportFileInfo Info(const QString& ext, bool choose, bool succ = true, bool fail = true) {
  ReturnExportFileInfo info;
  info.Title = QStringLiteral("导出银行返回数据");
  info.Extension = ext;
  info.ChooseTables = choose;
  info.ExportSucc = succ;
  info.ExportFail = fail;
  return info;
}

// Call this before the modal call: the zero timer fires once that call runs its event loop, when
// the dialog is the active modal widget. If something else is active, the action is silently
// skipped. The action has to close the dialog, or the modal call does not return.
void WhenShown(const std::function<void(ReturnExportDialog&)>& act) {
  // The action is copied because the timer fires after this function has returned. Whatever the
  // action itself captured by reference must still be alive then.
  QTimer::singleShot(0, [act] {
    if (auto* d = qobject_cast<ReturnExportDialog*>(QApplication::activeModalWidget())) act(*d);
  });
}

// Leaves a box the way a person does: focus in, type, focus on.
void TypeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
  // Setting the text does not count as leaving the box. The last focus change does, and it sets
  // off the completion.
  box->setFocus();
  box->setText(text);
  next->setFocus();
}

}  // namespace

class ReturnExportDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin();
    // Assigning a new folder deletes the one of the slot before, together with its files.
    dir_ = std::make_unique<QTemporaryDir>();
    // The final separator is part of the value, as the dialog completes a folder to this form and
    // the slots compare against it.
    folder_ = dir_->path() + QDir::separator();
  }
  void cleanup() { End(); }

  // The dialog opens with the choices of its last 确定 for the same file type; a fresh
  // configuration opens with the defaults.
  void choicesAreRememberedPerFormat() {
    WhenShown([&](ReturnExportDialog& d) {
      d.EditDir->setText(folder_);
      d.ckFail->setChecked(false);
      d.gbSeparator->rbVLine->setChecked(true);
      d.btnOk->click();
    });
    ReturnExportFileInfo info = Info(QStringLiteral(".txt"), true);
    QVERIFY(ShowReturnExportDialog(info));
    QVERIFY(info.ExportSucc && !info.ExportFail);
    // The record asks for both parts and the dialog is not touched, so an unticked failure box or
    // another separator can only come from the remembered choices.
    auto textChoices = [](bool fail, char separator) {
      ReturnExportDialog d(Info(QStringLiteral(".txt"), true));
      QVERIFY(d.ckSucc->isChecked());
      QCOMPARE(d.ckFail->isChecked(), fail);
      QCOMPARE(d.GetSeparator(), separator);
    };
    textChoices(false, '|');
    {
      // The failure part was unticked for .txt only, so it must still be ticked for .dbf.
      ReturnExportDialog d(Info(QStringLiteral(".dbf"), true));
      QVERIFY(d.ckSucc->isChecked() && d.ckFail->isChecked());
    }
    {
      // Without a choice of tables, the record decides as before.
      ReturnExportDialog d(Info(QStringLiteral(".txt"), false, true, true));
      QVERIFY(d.ckFail->isChecked());
    }
    // Dropped first on purpose: a plain assignment would build the new folder before destroying
    // the old one.
    config_.reset();
    config_ = std::make_unique<testing::ConfigFolder>();
    textChoices(true, '\t');
  }

  void dbfExportWithChoice() {
    ReturnExportDialog d(Info(QStringLiteral(".dbf"), true));
    QCOMPARE(d.Heading(), QStringLiteral("导出银行返回数据"));
    QVERIFY(d.ckSucc->isChecked() && d.ckSucc->isEnabled());
    QVERIFY(d.ckFail->isChecked() && d.ckFail->isEnabled());
    QCOMPARE(d.EditSuccFile->text(), QStringLiteral("STK1.dbf"));
    QCOMPARE(d.EditFailFile->text(), QStringLiteral("STK2.dbf"));
    // A .dbf export uses no separator, so the four buttons are disabled with none ticked, and
    // GetSeparator answers with a blank.
    for (QRadioButton* b : {d.gbSeparator->rbTab, d.gbSeparator->rbComma,
                            d.gbSeparator->rbSemicolon, d.gbSeparator->rbVLine}) {
      QVERIFY(!b->isEnabled());
      QVERIFY(!b->isChecked());
    }
    QCOMPARE(d.GetSeparator(), ' ');
    QVERIFY(d.btnOk->isEnabled());
  }

  void fixedTablesWithoutChoice() {
    // Without a choice the boxes only display the record's flags and are locked. The part that is
    // not exported gets no proposed name either.
    ReturnExportDialog succOnly(Info(QStringLiteral(".txt"), false, true, false));
    QVERIFY(succOnly.ckSucc->isChecked());
    QVERIFY(!succOnly.ckSucc->isEnabled());
    QVERIFY(!succOnly.ckFail->isChecked());
    QVERIFY(!succOnly.ckFail->isEnabled());
    QCOMPARE(succOnly.EditSuccFile->text(), QStringLiteral("STK1.txt"));
    QVERIFY(!succOnly.EditFailFile->isEnabled());
    QVERIFY(succOnly.EditFailFile->text().isEmpty());
    QVERIFY(succOnly.gbSeparator->rbTab->isChecked() && succOnly.gbSeparator->rbTab->isEnabled());
    QCOMPARE(succOnly.GetSeparator(), '\t');
    QVERIFY(succOnly.btnOk->isEnabled());

    // Nothing is to be exported and nothing can be ticked, so 确定 is disabled.
    ReturnExportDialog nothing(Info(QStringLiteral(".txt"), false, false, false));
    QVERIFY(!nothing.btnOk->isEnabled());
  }

  void leavingTheBoxesCompletesThem() {
    ReturnExportDialog d(Info(QStringLiteral(".txt"), true));
    d.show();
    // Only an active window delivers the focus events that the completion of the boxes depends on.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    TypeAndLeave(d.EditDir, QStringLiteral("  ") + dir_->path() + QStringLiteral(" "),
                 d.EditSuccFile);
    QCOMPARE(d.EditDir->text(), folder_);
    // The extension is added even though the name already has one: " a.dat " is trimmed and
    // becomes a.dat.txt.
    TypeAndLeave(d.EditSuccFile, QStringLiteral(" a.dat "), d.EditFailFile);
    QCOMPARE(d.EditSuccFile->text(), QStringLiteral("a.dat.txt"));
    // The extension is recognised in any letter case, so b.TXT stays as typed.
    TypeAndLeave(d.EditFailFile, QStringLiteral("b.TXT"), d.EditDir);
    QCOMPARE(d.EditFailFile->text(), QStringLiteral("b.TXT"));
  }

  void folderButton() {
    ReturnExportDialog d(Info(QStringLiteral(".txt"), true));
    // The picked folder has no final separator; the button handler adds it.
    prompter_->QueueFile(dir_->path());
    d.btnDir->click();
    QCOMPARE(d.EditDir->text(), folder_);
  }

  void checksOnOk() {
    ReturnExportDialog d(Info(QStringLiteral(".txt"), true));
    d.show();
    d.btnOk->click();
    d.EditDir->setText(QStringLiteral("out"));
    d.btnOk->click();
    QVERIFY(d.isVisible());
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("请输入目录！"), QStringLiteral("请输入完整的目录！")}));
    // focusWidget tells which child would have the focus even while the window is inactive, so no
    // activation is needed here.
    QCOMPARE(d.focusWidget(), d.EditDir);

    prompter_->Clear();
    d.EditDir->setText(folder_);
    d.EditSuccFile->clear();
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("请输入成功记录文件名！")));
    QCOMPARE(d.focusWidget(), d.EditSuccFile);
    // The success name is still blank, but with both parts unticked it no longer matters and the
    // last message is about choosing a part.
    d.ckSucc->setChecked(false);
    d.ckFail->setChecked(false);
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts().last(), QStringLiteral("请选择导出成功/失败文件！"));
    QVERIFY(d.isVisible());
  }

  void missingFolderIsCreatedOnYes() {
    const QString folder =
        folder_ + QStringLiteral("new") + QDir::separator() + QStringLiteral("out");
    ReturnExportFileInfo info = Info(QStringLiteral(".txt"), true);
    WhenShown([&](ReturnExportDialog& d) {
      // Typed without a final separator. The question and the returned folder both have one, so
      // the path is completed before it is checked.
      d.EditDir->setText(folder);
      // Each answer is queued just ahead of its click. No keeps the dialog open inside the same
      // modal call, and Yes lets the second click finish it.
      prompter_->QueueAnswer(MsgResult::No);
      d.btnOk->click();
      QVERIFY(d.isVisible());
      prompter_->QueueAnswer(MsgResult::Yes);
      d.gbSeparator->rbVLine->setChecked(true);
      d.btnOk->click();
    });
    QVERIFY(ShowReturnExportDialog(info));
    const QString question =
        QStringLiteral("目录 \"%1\" 不存在，要创建吗？").arg(folder + QDir::separator());
    QCOMPARE(prompter_->ShownTexts(), QStringList({question, question}));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(info.Folder, folder + QDir::separator());
    QCOMPARE(info.SuccFileName, QStringLiteral("STK1.txt"));
    QCOMPARE(info.FailFileName, QStringLiteral("STK2.txt"));
    QVERIFY(info.ExportSucc && info.ExportFail);
    QCOMPARE(info.Separator, '|');
  }

  void shekouFolderNeedsItsDataFile() {
    ReturnExportFileInfo info = Info(QStringLiteral(".dbf"), false, true, true);
    info.FolderMode = kPortFolderMode;
    ReturnExportDialog d(info);
    d.show();
    d.EditDir->setText(folder_);
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("指定的目录下不存在Quelm.dbf文件！")));
    QFile quelm(folder_ + QStringLiteral("Quelm.dbf"));
    // Opening for writing creates the file. It stays empty, as its presence is what counts here.
    QVERIFY(quelm.open(QIODevice::WriteOnly));
    quelm.close();
    // The refusal left the dialog open with its folder still entered, so a second click on the
    // same object is enough.
    d.btnOk->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
  }

  void answerKeepsUncheckedNames() {
    ReturnExportFileInfo info = Info(QStringLiteral(".txt"), true);
    // A name already in the record: the answer must not replace it with STK2.txt when the failure
    // part is unticked.
    info.FailFileName = QStringLiteral("earlier.txt");
    WhenShown([&](ReturnExportDialog& d) {
      d.EditDir->setText(folder_);
      d.ckFail->setChecked(false);
      d.gbSeparator->rbComma->setChecked(true);
      d.btnOk->click();
    });
    QVERIFY(ShowReturnExportDialog(info));
    QVERIFY(info.ExportSucc);
    QVERIFY(!info.ExportFail);
    QCOMPARE(info.SuccFileName, QStringLiteral("STK1.txt"));
    QCOMPARE(info.FailFileName, QStringLiteral("earlier.txt"));
    QCOMPARE(info.Separator, ',');

    WhenShown([](ReturnExportDialog& d) { d.btnCancel->click(); });
    // Cancelling returns false and leaves the folder in the record empty.
    ReturnExportFileInfo cancelled = Info(QStringLiteral(".txt"), true);
    QVERIFY(!ShowReturnExportDialog(cancelled));
    QVERIFY(cancelled.Folder.isEmpty());
  }

  void askReturnExportFilesKeepsOldFiles() {
    InstallPortDialogs();
    for (const char* name : {"STK1.txt", "STK2.txt"}) {
      QFile file(folder_ + QLatin1String(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("old");
    }
    ReturnExportFileInfo info = Info(QStringLiteral(".txt"), true);
    WhenShown([&](ReturnExportDialog& d) {
      d.EditDir->setText(folder_);
      d.btnOk->click();  // the prompter answers 是 to overwriting
    });
    QVERIFY(AskReturnExportFiles(info));
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("是否覆盖已存在的文件？")));
    // The single Yes covers both existing files, and the record passes it on as one flag for each
    // part.
    QVERIFY(info.ReplaceSucc);
    QVERIFY(info.ReplaceFail);
    // Agreeing only sets those flags. The files keep their contents, so replacing them is left to
    // the code that writes the export.
    for (const char* name : {"STK1.txt", "STK2.txt"}) {
      QFile file(folder_ + QLatin1String(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("old"));
    }
  }

 private:
  // Held by pointer so that init can swap in a new folder for each slot.
  std::unique_ptr<QTemporaryDir> dir_;
  QString folder_;
};

QTEST_MAIN(ReturnExportDialogTest)
#include "return_export_dialog_test.moc"
