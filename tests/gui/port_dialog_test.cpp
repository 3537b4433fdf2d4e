// The import/export dialog: its modes from the record, the accept checks, the file button, the
// answer it hands back, and AskPortFile over it.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "datafiles/port_file_info.h"
#include "documents/document_window.h"
#include "formats/port_dialog.h"
#include "formats/port_file_choice.h"
#include "scripted_prompter.h"
#include "shell/main_window.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

PortFileInfo Info(int forRead, const QString& ext, int option = 0) {
  PortFileInfo info;
  info.Title = QStringLiteral("导入导出测试");
  info.Filter = QStringLiteral("文本文件(*%1)|*%1").arg(ext);
  info.ForRead = forRead;
  info.DefaultExt = ext;
  info.Option = option;
  return info;
}

// Answers the next modal PortDialog with `act` once it is shown.
void WhenShown(const std::function<void(PortDialog&)>& act) {
  // The zero timer fires once an event loop runs, which here is the modal loop that ShowPortDialog
  // starts, so WhenShown has to be called before that blocking call. `act` is captured by value
  // because this function returns first. It must also close the dialog, or the blocked call does
  // not return.
  QTimer::singleShot(0, [act] {
    if (auto* dialog = qobject_cast<PortDialog*>(QApplication::activeModalWidget())) act(*dialog);
  });
}

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the caller
// carries on. The one-byte default is enough where the dialog just needs the file to exist, even
// for a name like book.xlsx.
void WriteFile(const QString& path, const QByteArray& content = "x") {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// A document window that reports the batch opening kind, which is what makes the template hint
// appear in templateHintForTheBatchWindow.
class BatchWindow : public DocumentWindow {
 public:
  WindowKind WindowClass() const override { return WindowKind::BatchOpening; }
};

}  // namespace

// Drives the real PortDialog in two ways: directly with show() and button clicks, or through
// ShowPortDialog with WhenShown scheduling the answers. Messages and file choosers go to the
// fixture's prompter_, which records the texts and plays back queued choices.
class PortDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // QTest runs this before every test function and every data row, so files such as Head.txt from
  // one case cannot satisfy the existence checks of another.
  void init() {
    Begin();
    dir_ = std::make_unique<QTemporaryDir>();
  }
  void cleanup() { End(); }

  // Each format's dialog opens with the choices of its last 确定; a cancelled dialog keeps
  // nothing; another format, or the other direction, keeps its own; a fresh configuration
  // opens with the defaults.
  void choicesAreRememberedPerFormat() {
    const QString file = dir_->filePath(QStringLiteral("a.txt"));
    WriteFile(file);
    // Kept const and copied for each call, because ShowPortDialog writes the answer into the
    // record it is given.
    const PortFileInfo text = Info(1, ".txt");
    {
      PortDialog d(text);
      QVERIFY(d.rbClearData->isChecked());
      QCOMPARE(d.GetSeparator(), '\t');
    }
    WhenShown([&](PortDialog& d) {
      d.EditFileName->setText(file);
      d.rbReserveData->setChecked(true);
      d.gbSeparator->rbSemicolon->setChecked(true);
      d.btnOk->click();
    });
    PortFileInfo answered = text;
    QVERIFY(ShowPortDialog(answered));
    // Builds a dialog without showing it, so the remembered choices must already be in place after
    // construction. A failing QCOMPARE leaves just this lambda, and the test goes on.
    auto textChoices = [&](bool clear, char separator) {
      PortDialog d(text);
      QCOMPARE(d.rbClearData->isChecked(), clear);
      QCOMPARE(d.rbReserveData->isChecked(), !clear);
      QCOMPARE(d.GetSeparator(), separator);
    };
    textChoices(false, ';');
    // Both choices differ from the stored ones (comma against semicolon, clear against reserve),
    // so a cancel that saved either would show in the next textChoices call.
    WhenShown([&](PortDialog& d) {
      d.gbSeparator->rbComma->setChecked(true);
      d.rbClearData->setChecked(true);
      d.btnCancel->click();
    });
    answered = text;
    QVERIFY(!ShowPortDialog(answered));
    textChoices(false, ';');
    {
      // Extension and direction are the same as before and only the title differs, so the title
      // must take part in telling remembered choices apart.
      PortFileInfo kovra = text;
      kovra.Title = QStringLiteral("读取Kovra文件");
      PortDialog d(kovra);
      QVERIFY(d.rbClearData->isChecked());
      QCOMPARE(d.GetSeparator(), '\t');
    }
    {
      // Same title and extension, but exporting: the semicolon stored for the import must not turn
      // up here.
      PortDialog d(Info(0, ".txt"));
      QCOMPARE(d.GetSeparator(), '\t');
    }

    const QString book = dir_->filePath(QStringLiteral("book.xlsx"));
    WriteFile(book);
    // Row 3 and column 2 both differ from the defaults 2 and 1, so the dialog opened afterwards
    // cannot pass by falling back to defaults.
    WhenShown([&](PortDialog& d) {
      d.EditFileName->setText(book);
      d.EditRow->setText(QStringLiteral("3"));
      d.EditCol->setText(QStringLiteral("2"));
      d.btnOk->click();
    });
    PortFileInfo excel = Info(1, ".xls");
    QVERIFY(ShowPortDialog(excel));
    {
      PortDialog d(Info(1, ".xls"));
      QCOMPARE(d.EditRow->text(), QStringLiteral("3"));
      QCOMPARE(d.EditCol->text(), QStringLiteral("2"));
      // Text import stored "reserve" earlier in this test, while this format was accepted with
      // "clear" left as it was; the two must not mix.
      QVERIFY(d.rbClearData->isChecked());
    }

    const QString back = dir_->filePath(QStringLiteral("back.agh"));
    WriteFile(back);
    WhenShown([&](PortDialog& d) {
      d.EditFileName->setText(back);
      d.rbFailData->setChecked(true);
      d.btnOk->click();
    });
    PortFileInfo part = Info(1, ".agh");
    QVERIFY(ShowPortDialog(part));
    QCOMPARE(part.Option, 1);
    {
      PortDialog d(Info(1, ".agh"));
      QVERIFY(d.rbFailData->isChecked());
    }

    // Resetting first destroys the old folder object before the new one is constructed. Assigning
    // the result of make_unique alone would do it the other way round, with two ConfigFolder
    // objects alive for a moment.
    config_.reset();
    config_ = std::make_unique<testing::ConfigFolder>();
    textChoices(true, '\t');
    PortDialog fresh(Info(1, ".xls"));
    QCOMPARE(fresh.EditRow->text(), QStringLiteral("2"));
    QCOMPARE(fresh.EditCol->text(), QStringLiteral("1"));
    PortDialog freshPart(Info(1, ".agh"));
    QVERIFY(freshPart.rbAllData->isChecked());
  }

  void setUpFollowsTheRecord_data() {
    QTest::addColumn<int>("forRead");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("option");
    // Visible group in the separator's place: "sep", "rowcol" or "part".
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("clearEnabled");
    QTest::addColumn<bool>("clearChecked");
    QTest::addColumn<bool>("separatorsEnabled");
    QTest::addColumn<int>("separator");
    // In these rows the separator buttons are enabled for text outside folder mode only. Elsewhere
    // the expected separator is a space, except for the text folder, which has a fixed '|'.
    QTest::newRow("text export") << 0 << ".txt" << 0 << "sep" << false << false << true
                                 << int('\t');
    QTest::newRow("text import") << 1 << ".txt" << 0 << "sep" << true << true << true << int('\t');
    QTest::newRow("dbf export") << 0 << ".dbf" << 0 << "sep" << false << false << false << int(' ');
    QTest::newRow("excel import") << 1 << ".xls" << 0 << "rowcol" << true << true << false
                                  << int(' ');
    QTest::newRow("excel export") << 0 << ".xlsx" << 0 << "sep" << false << false << false
                                  << int(' ');
    QTest::newRow("return import")
        << 1 << ".agh" << 0 << "part" << true << true << false << int(' ');
    // The test body compares this option with kPortFolderMode, so 999 must stay equal to that
    // constant for the two folder rows to exercise the mode.
    QTest::newRow("text folder") << 1 << ".txt" << 999 << "sep" << false << true << false
                                 << int('|');
    // Folder mode outweighs the direction: "clear" is checked but locked even though forRead is 0,
    // whereas an ordinary export leaves it unchecked.
    QTest::newRow("dbf folder") << 0 << ".dbf" << 999 << "sep" << false << true << false
                                << int(' ');
  }

  void setUpFollowsTheRecord() {
    QFETCH(int, forRead);
    QFETCH(QString, ext);
    QFETCH(int, option);
    QFETCH(QString, group);
    QFETCH(bool, clearEnabled);
    QFETCH(bool, clearChecked);
    QFETCH(bool, separatorsEnabled);
    QFETCH(int, separator);
    PortDialog d(Info(forRead, ext, option));
    // isVisible() is false for children of a hidden window, so the group checks below mean
    // something only after show().
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("导入导出"));
    QCOMPARE(d.Heading(), QStringLiteral("导入导出测试"));
    QCOMPARE(d.height(), 300);
    QCOMPARE(d.gbSeparator->isVisible(), group == "sep");
    QCOMPARE(d.gbRowCol->isVisible(), group == "rowcol");
    QCOMPARE(d.gbOption2->isVisible(), group == "part");
    QCOMPARE(d.rbClearData->isEnabled(), clearEnabled);
    QCOMPARE(d.rbReserveData->isEnabled(), clearEnabled);
    QCOMPARE(d.rbClearData->isChecked(), clearChecked);
    // A button also counts as disabled when its group is. The later check on gbSeparator tells the
    // cases apart: for "dbf export" the group is enabled and the buttons are disabled themselves,
    // for the folder rows the whole group is disabled.
    for (QRadioButton* b : {d.gbSeparator->rbTab, d.gbSeparator->rbComma,
                            d.gbSeparator->rbSemicolon, d.gbSeparator->rbVLine}) {
      QCOMPARE(b->isEnabled(), separatorsEnabled);
    }
    // Compared as int so that the types match the data column and a failure prints a character
    // code, for instance 9 for a tab.
    QCOMPARE(int(d.GetSeparator()), separator);
    QCOMPARE(d.gbSeparator->isEnabled(), option != kPortFolderMode);
    QVERIFY(!d.lblPlate->isVisible());
    // The start row and column hold their defaults in every row of the table, even where their
    // group is hidden.
    QCOMPARE(d.EditRow->text(), QStringLiteral("2"));
    QCOMPARE(d.EditCol->text(), QStringLiteral("1"));
    QVERIFY(d.rbAllData->isChecked());
  }

  void captionsOfTheControls() {
    PortDialog d(Info(1, ".txt"));
    QCOMPARE(d.gbSeparator->rbComma->text(), QStringLiteral("逗号(\" , \")"));
    QCOMPARE(d.gbSeparator->rbSemicolon->text(), QStringLiteral("分号(\" ; \")"));
    QCOMPARE(d.gbSeparator->rbVLine->text(), QStringLiteral("竖线(\" | \")"));
    QCOMPARE(d.gbSeparator->rbTab->text(), QStringLiteral("制表符(TAB)"));
    QCOMPARE(d.lblPlate->text(), QStringLiteral("(导入的文件请使用模板格式。)"));
    QCOMPARE(d.gbRowCol->title(), QStringLiteral("行列设置"));
    QCOMPARE(d.gbOption2->title(), QStringLiteral("选项二"));
    QCOMPARE(d.btnFile->text(), QStringLiteral("..."));
  }

  void templateHintForTheBatchWindow() {
    MainWindow main;
    main.show();
    // The batch window has to be open before the dialogs are constructed and shown. The text
    // import below runs with the same window open and shows no hint, so the file format matters as
    // well as the window.
    main.AddDocument(new BatchWindow);
    PortDialog excel(Info(1, ".xlsx"));
    excel.show();
    QVERIFY(excel.lblPlate->isVisible());
    PortDialog text(Info(1, ".txt"));
    text.show();
    QVERIFY(!text.lblPlate->isVisible());
    main.closeAll();
  }

  void answersOnlyOnOk() {
    const QString target = dir_->filePath(QStringLiteral("data.txt"));
    PortFileInfo info = Info(0, ".txt");
    WhenShown([&](PortDialog& d) {
      // The typed name is padded with blanks, and the answer must equal the bare target, so the
      // dialog trims it. The target does not exist yet, which an export accepts without a message.
      d.EditFileName->setText(QStringLiteral("  ") + target + QStringLiteral(" "));
      d.gbSeparator->rbSemicolon->setChecked(true);
      d.btnOk->click();
    });
    QVERIFY(ShowPortDialog(info));
    QCOMPARE(info.FileName, target);
    QCOMPARE(info.Separator, ';');
    QVERIFY(!info.ClearData);
    QCOMPARE(info.Option, 0);
    QVERIFY(prompter_->ShownTexts().isEmpty());

    // `info` already holds an accepted answer at this point, so the cancelled dialog is checked
    // against a real file name rather than an empty one.
    const PortFileInfo before = info;
    WhenShown([](PortDialog& d) {
      d.EditFileName->setText(QStringLiteral("/elsewhere.txt"));
      d.btnCancel->click();
    });
    QVERIFY(!ShowPortDialog(info));
    QCOMPARE(info.FileName, before.FileName);
  }

  void acceptChecksKeepTheDialogOpen() {
    PortDialog d(Info(0, ".txt"));
    d.show();
    // The .csv name fails against the record's .txt. The same dialog is then corrected and
    // accepted, which shows that a refusal leaves it usable.
    d.EditFileName->setText(dir_->filePath(QStringLiteral("data.csv")));
    d.btnOk->click();
    QVERIFY(d.isVisible());
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("文件扩展名应该为: .txt！")));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    // QWidget::focusWidget() gives the focus child remembered by the dialog, so this check does
    // not need the window to be active, unlike QApplication::focusWidget().
    QCOMPARE(d.focusWidget(), d.EditFileName);
    d.EditFileName->setText(dir_->filePath(QStringLiteral("data.txt")));
    d.btnOk->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));

    prompter_->Clear();
    PortDialog read(Info(1, ".txt"));
    read.show();
    // The extension is right, so the existence check alone can refuse this name. The export above
    // accepted a data.txt that did not exist, so that check belongs to reading.
    const QString missing = dir_->filePath(QStringLiteral("missing.txt"));
    read.EditFileName->setText(missing);
    read.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("文件 %1 不存在！").arg(missing)));
    QVERIFY(read.isVisible());
  }

  void excelImportRowsAndColumns() {
    const QString book = dir_->filePath(QStringLiteral("book.xlsx"));
    WriteFile(book);
    PortFileInfo info = Info(1, ".xls");
    WhenShown([&](PortDialog& d) {
      // The record's extension is .xls, yet an .xlsx workbook is accepted for it.
      d.EditFileName->setText(book);
      // 11 is just past the allowed range of 1 to 10. click() runs the accept check synchronously,
      // so the refusal can be examined on the next lines while the modal loop is still running.
      d.EditRow->setText(QStringLiteral("11"));
      d.btnOk->click();  // refused: the dialog stays
      QVERIFY(d.isVisible());
      QCOMPARE(d.focusWidget(), d.EditRow);
      d.EditRow->setText(QStringLiteral("3"));
      // 10 is the upper limit itself and must be accepted.
      d.EditCol->setText(QStringLiteral("10"));
      d.rbReserveData->setChecked(true);
      d.btnOk->click();
    });
    QVERIFY(ShowPortDialog(info));
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("数值必须在1到10之间.")));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Information);
    QCOMPARE(info.FileName, book);
    QCOMPARE(int(info.StartRow), 3);
    QCOMPARE(int(info.StartCol), 10);
    QVERIFY(!info.ClearData);
    QCOMPARE(info.Separator, ' ');
  }

  void leavingTheRowBoxChecksIt() {
    PortDialog d(Info(1, ".xls"));
    d.show();
    // Focus events reach a widget only in the active window, so without activation the check made
    // on leaving the row box would not run.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.EditRow->setFocus();
    // 0 lies just below the lowest allowed value, 1.
    d.EditRow->setText(QStringLiteral("0"));
    d.EditCol->setFocus();
    // The message and the return of the focus may arrive through later events, so both are polled
    // for instead of compared at once.
    QTRY_COMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("数值必须在1到10之间.")));
    QTRY_COMPARE(QApplication::focusWidget(), d.EditRow);
    // A valid number leaves quietly.
    d.EditRow->setText(QStringLiteral("5"));
    d.EditCol->setFocus();
    // Lets pending events run, so that a late second message would be counted by the next line.
    QTest::qWait(20);
    QCOMPARE(prompter_->ShownTexts().size(), 1);

    // Leaving for 确定 refuses the value once, not once more for leaving.
    prompter_->Clear();
    const QString book = dir_->filePath(QStringLiteral("book.xls"));
    WriteFile(book);
    d.EditFileName->setText(book);
    d.EditRow->setFocus();
    d.EditRow->setText(QStringLiteral("12"));
    // A simulated mouse press can move the focus to the button, which click() does not do. The row
    // box is then left and the dialog accepted in one action, the case where the message could
    // appear twice.
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    QTest::qWait(20);
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("数值必须在1到10之间.")));
    QVERIFY(d.isVisible());
    QCOMPARE(QApplication::focusWidget(), d.EditRow);
  }

  void returnPart_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("option");
    // The first column is the objectName of a radio button, looked up with findChild in the test,
    // so renaming a button in the dialog means changing it here too.
    QTest::newRow("succeeded") << "rbSuccData" << 0;
    QTest::newRow("failed") << "rbFailData" << 1;
    QTest::newRow("all") << "rbAllData" << 2;
  }

  void returnPart() {
    QFETCH(QString, button);
    QFETCH(int, option);
    const QString file = dir_->filePath(QStringLiteral("r.agh"));
    WriteFile(file);
    PortFileInfo info = Info(1, ".agh");
    // 7 is none of the expected results 0, 1 and 2, so the test passes only if the dialog writes
    // the option itself.
    info.Option = 7;
    WhenShown([&](PortDialog& d) {
      d.findChild<QRadioButton*>(button)->setChecked(true);
      d.EditFileName->setText(file);
      d.btnOk->click();
    });
    QVERIFY(ShowPortDialog(info));
    QCOMPARE(info.Option, option);
    QVERIFY(info.ClearData);
  }

  void folderModeNeedsHeadAndData() {
    PortDialog d(Info(1, ".txt", kPortFolderMode));
    d.show();
    const QString folder = dir_->path() + QDir::separator();
    // The queued answer stands for the chosen folder and has no trailing separator; the dialog
    // adds one before filling the box.
    prompter_->QueueFile(dir_->path());
    d.btnFile->click();
    QCOMPARE(d.EditFileName->text(), folder);
    // Choosing a folder without the two files raises no message; the contents are looked at on
    // accepting.
    QCOMPARE(prompter_->ShownMessages().size(), size_t(0));
    // HeadX.txt shows that a name merely starting with "Head" does not count. Data.txt is present,
    // so Head.txt is the one file the message can be about.
    WriteFile(dir_->filePath(QStringLiteral("HeadX.txt")));
    WriteFile(dir_->filePath(QStringLiteral("Data.txt")));
    d.btnOk->click();
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("指定的目录下不存在Head.txt文件！")));
    WriteFile(dir_->filePath(QStringLiteral("Head.txt")));
    d.btnOk->click();
    QVERIFY(!d.isVisible());
    PortFileInfo info;
    // The dialog was opened with show() instead of ShowPortDialog, so the answer is fetched by
    // hand. The controls still hold their values after the dialog has closed.
    d.ReadAnswer(info);
    QCOMPARE(info.FileName, folder);
    QCOMPARE(info.Separator, '|');
    QVERIFY(info.ClearData);
  }

  void fileButtonUsesTheRightChooser() {
    // This file is never created: the file button takes over the chosen name without checking that
    // it exists.
    const QString chosen = dir_->filePath(QStringLiteral("in.txt"));
    PortDialog read(Info(1, ".txt"));
    prompter_->QueueFile(chosen);
    read.btnFile->click();
    QCOMPARE(read.EditFileName->text(), chosen);
    // The record's filter must reach the chooser unchanged.
    QCOMPARE(prompter_->AskedFilters(), QStringList(QStringLiteral("文本文件(*.txt)|*.txt")));

    // A cancelled chooser leaves the box alone.
    PortDialog write(Info(0, ".txt"));
    write.EditFileName->setText(QStringLiteral("kept.txt"));
    prompter_->QueueFile(std::nullopt);
    write.btnFile->click();
    QCOMPARE(write.EditFileName->text(), QStringLiteral("kept.txt"));
    prompter_->QueueFile(dir_->filePath(QStringLiteral("out.txt")));
    write.btnFile->click();
    QCOMPARE(write.EditFileName->text(), dir_->filePath(QStringLiteral("out.txt")));
  }

  void askPortFileOverTheDialog() {
    // Connects AskPortFile with the real PortDialog, so it has to come before the first
    // AskPortFile call.
    InstallPortDialogs();
    const QString target = dir_->filePath(QStringLiteral("old.txt"));
    WriteFile(target, "the old export");
    PortFileInfo info = Info(0, ".txt");
    WhenShown([&](PortDialog& d) {
      d.EditFileName->setText(target);
      d.btnOk->click();
    });
    QVERIFY(AskPortFile(info));
    QCOMPARE(info.FileName, target);
    // ReplaceExisting only tells the caller that the target exists. The old content is read back
    // below to prove that asking has not truncated the file.
    QVERIFY(info.ReplaceExisting);
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old export"));

    WhenShown([](PortDialog& d) { d.btnCancel->click(); });
    PortFileInfo cancelled = Info(0, ".txt");
    QVERIFY(!AskPortFile(cancelled));
    QVERIFY(cancelled.FileName.isEmpty());
  }

 private:
  // Held by pointer so that init() can swap in a new folder; the assignment destroys the previous
  // one, and QTemporaryDir removes its files with it.
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(PortDialogTest)
#include "port_dialog_test.moc"
