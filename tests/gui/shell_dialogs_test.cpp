// The dialog base, the message boxes and the file choosers.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "config/app_paths.h"
#include "shell_modal.h"
#include "widgets/dialog_base.h"
#include "widgets/file_filters.h"
#include "widgets/qt_prompter.h"

using namespace ordal;
using ordal::testing::WhenShown;

// Makes the three enums known to Qt's meta-type system, which addColumn and QFETCH rely on. The
// macro specialises a Qt template, so it stands outside namespace ordal and the names are
// qualified.
Q_DECLARE_METATYPE(ordal::MsgKind)
Q_DECLARE_METATYPE(ordal::MsgButtons)
Q_DECLARE_METATYPE(ordal::MsgResult)

namespace {

// A dialog with fields for Enter to walk through, among them a spin box and an editable combo box,
// which treat keys in their own way. CheckOk counts its calls and answers with `allow`, so a test
// can tell an OK that was refused from one that was never pressed.
class FieldsDialog : public DialogBase {
 public:
  FieldsDialog() {
    SetHeading(QStringLiteral("测试"));
    auto* form = new QFormLayout(ContentArea());
    // Parented to the content area, which deletes the fields with itself; the raw pointers only
    // let the tests reach them.
    name = new QLineEdit(ContentArea());
    amount = new QSpinBox(ContentArea());
    choice = new QComboBox(ContentArea());
    choice->setEditable(true);
    choice->addItems({QStringLiteral("10 : 人民币"), QStringLiteral("21 : 港币")});
    last = new QLineEdit(ContentArea());
    form->addRow(QStringLiteral("户名"), name);
    form->addRow(QStringLiteral("金额"), amount);
    form->addRow(QStringLiteral("币种"), choice);
    form->addRow(QStringLiteral("备注"), last);
  }
  bool CheckOk() override {
    ++checks;
    return allow;
  }

  QLineEdit* name;
  QSpinBox* amount;
  QComboBox* choice;
  QLineEdit* last;
  bool allow = true;
  int checks = 0;
};

}  // namespace

// Works with real widgets. Whatever blocks in a modal loop is answered by a handler queued with
// WhenShown beforehand, and values noted in the handler are compared after the blocking call has
// returned.
class ShellDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogLook() {
    DialogBase dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("代发代扣"));
    QCOMPARE(dialog.Heading(), QStringLiteral("对话框基类"));
    // A dialog's caption names its job, as its heading does; one it chose itself stays.
    dialog.SetHeading(QStringLiteral("协议号维护"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("协议号维护"));
    dialog.SetHeading(QStringLiteral("排序"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("排序"));
    DialogBase own;
    // Set before the heading, so that SetHeading finds a caption the dialog chose itself and keeps
    // it. In `dialog` above the caption followed twice, so one that came from an earlier heading
    // does not count as chosen.
    own.setWindowTitle(QStringLiteral("导入导出"));
    own.SetHeading(QStringLiteral("读取Excel文件"));
    QCOMPARE(own.windowTitle(), QStringLiteral("导入导出"));
    QCOMPARE(dialog.btnOk->text(), QStringLiteral("确定"));
    QCOMPARE(dialog.btnCancel->text(), QStringLiteral("取消"));
    auto* heading = dialog.findChild<QLabel*>(QStringLiteral("heading"));
    QVERIFY(heading != nullptr);
    QVERIFY(heading->font().bold());
    QCOMPARE(heading->font().pixelSize(), 21);
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 128, 128));
    // A fixed dialog: it can be closed but neither minimised nor maximised, and it carries
    // the product icon even without an owner.
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // The two hints are joined before the test, so either one alone makes it fail.
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!dialog.windowIcon().isNull());
    dialog.show();
    // The layout settles the panels' places when the dialog is shown, so their geometry is
    // compared only after that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The shadow lies 4 pixels down and right behind the raised panel.
    auto* shadow = dialog.findChild<QFrame*>(QStringLiteral("shadowPanel"));
    QVERIFY(shadow != nullptr);
    QCOMPARE(shadow->geometry().topLeft(),
             dialog.RaisedPanel()->geometry().topLeft() + QPoint(4, 4));
    QCOMPARE(shadow->size(), dialog.RaisedPanel()->size());
  }

  void enterWalksTheFieldsAndNeverPressesOk() {
    FieldsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Only the active window has a focus widget, and activation may take a moment; hence the wait
    // below before the first key is sent.
    dialog.activateWindow();
    dialog.name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The spin box may hold the focus itself or through its inner line edit, so either counts as
    // having arrived. The same goes for the combo box below.
    QVERIFY(QApplication::focusWidget() == dialog.amount ||
            dialog.amount->isAncestorOf(QApplication::focusWidget()));
    // The keypad's Enter has a key code of its own, different from Return, and has to walk the
    // fields just the same.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(dialog.choice->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == dialog.choice);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.last);
    QCOMPARE(dialog.choice->count(), 2);  // Enter did not add the text as an item
    // After the last field come 确定 and 取消; Enter moves there, it does not press 确定.
    QTest::keyClick(dialog.last, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.btnOk);
    QCOMPARE(dialog.checks, 0);
    QVERIFY(dialog.isVisible());
    // 0 is also the value of Rejected, so this alone would not show that the dialog is still open;
    // the visibility check above does.
    QCOMPARE(dialog.result(), 0);
  }

  void okRunsCheckOkAndCancelCloses() {
    FieldsDialog dialog;
    dialog.allow = false;
    dialog.name->setText(QStringLiteral("张三"));
    // Two presses in one showing: the first is refused because `allow` is false, the second goes
    // through. That is why CheckOk has been called twice when exec() returns.
    WhenShown<FieldsDialog>([](FieldsDialog* d) {
      d->btnOk->click();
      QVERIFY(d->isVisible());  // refused: stays with its entries
      QCOMPARE(d->name->text(), QStringLiteral("张三"));
      d->allow = true;
      d->btnOk->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.checks, 2);

    FieldsDialog other;
    // Escape rejects without asking CheckOk, so a dialog can be left whatever its fields hold; the
    // count stays 0.
    WhenShown<FieldsDialog>([](FieldsDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    QCOMPARE(other.exec(), int(QDialog::Rejected));
    QCOMPARE(other.checks, 0);
  }

  // A row gives the kind and button set to ask with, then the caption, icon, button texts and
  // default button the box has to show, and last the answer and its result. `press` is the text of
  // a button to click, "key:" with a capital letter for an access key, or empty for Esc.
  void messageBoxes_data() {
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("press");
    QTest::addColumn<MsgResult>("result");
    QTest::newRow("information") << MsgKind::Information << MsgButtons::Ok << "信息"
                                 << int(QMessageBox::Information) << QStringList{"确定"} << "确定"
                                 << "确定" << MsgResult::Ok;
    QTest::newRow("question") << MsgKind::Question << MsgButtons::YesNoCancel << "确认"
                              << int(QMessageBox::Question)
                              << QStringList{"是(&Y)", "否(&N)", "取消"} << "是(&Y)"
                              << "否(&N)" << MsgResult::No;
    QTest::newRow("warning") << MsgKind::Warning << MsgButtons::YesNo << "注意"
                             << int(QMessageBox::Warning) << QStringList{"是(&Y)", "否(&N)"}
                             << "是(&Y)"
                             << "是(&Y)" << MsgResult::Yes;
    // This button set defaults to its last button, while the other sets in the table default to
    // their first.
    QTest::newRow("error, OK/Cancel with Cancel as default")
        << MsgKind::Error << MsgButtons::OkCancel << "错误" << int(QMessageBox::Critical)
        << QStringList{"确定", "取消"} << "取消"
        << "取消" << MsgResult::Cancel;
    // Esc counts as 取消 and not as 否, so the caller can tell breaking off from a no.
    QTest::newRow("question cancelled by Esc")
        << MsgKind::Question << MsgButtons::YesNoCancel << "确认" << int(QMessageBox::Question)
        << QStringList{"是(&Y)", "否(&N)", "取消"} << "是(&Y)"
        << "" << MsgResult::Cancel;
    // The access keys answer without the mouse.
    QTest::newRow("question answered N")
        << MsgKind::Question << MsgButtons::YesNoCancel << "确认" << int(QMessageBox::Question)
        << QStringList{"是(&Y)", "否(&N)", "取消"} << "是(&Y)"
        << "key:N" << MsgResult::No;
    QTest::newRow("warning answered Y")
        << MsgKind::Warning << MsgButtons::YesNo << "注意" << int(QMessageBox::Warning)
        << QStringList{"是(&Y)", "否(&N)"} << "是(&Y)"
        << "key:Y" << MsgResult::Yes;
  }

  void messageBoxes() {
    QFETCH(MsgKind, kind);
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, texts);
    QFETCH(QString, defaultText);
    QFETCH(QString, press);
    QFETCH(MsgResult, result);
    QString seenCaption;
    QStringList seenTexts;
    QString seenDefault;
    // No icon of QMessageBox has the value -1, so the comparison fails if the handler never ran.
    int seenIcon = -1;
    // The handler notes what the box shows and then answers it. The comparisons wait until MsgBox
    // has returned, where a failing QCOMPARE ends the test function and not just this lambda.
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seenCaption = box->windowTitle();
      seenIcon = box->icon();
      for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons()) {
        seenTexts.append(b->text());
      }
      if (box->defaultButton() != nullptr) seenDefault = box->defaultButton()->text();
      if (press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      if (press.startsWith(QLatin1String("key:"))) {
        // Counts from Key_A: for "key:N", 'N' - 'A' is 13 and Key_A + 13 is Key_N. This holds for
        // the capitals A to Z only. The key is sent without Alt, so the bare letter has to be
        // enough.
        QTest::keyClick(box, Qt::Key(Qt::Key_A + (press.back().unicode() - u'A')));
        return;
      }
      for (QAbstractButton* b : box->buttons()) {
        // The button's text includes the & of its access key, so `press` must spell it out, as in
        // 否(&N).
        if (b->text() == press) b->click();
      }
    });
    QtPrompter prompter;
    QCOMPARE(prompter.MsgBox(QStringLiteral("文字"), kind, buttons), result);
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenIcon, icon);
    // The order in which the button box lists its buttons is not under test; sorting both sides
    // compares just the texts.
    std::sort(seenTexts.begin(), seenTexts.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(seenTexts, texts);
    QCOMPARE(seenDefault, defaultText);
  }

  // A filter is a run of title|patterns pairs. Semicolons between patterns become the spaces Qt
  // expects, and the patterns are added in brackets only if the title lacks them: 所有文件|*.agf;*.agk
  // turns into 所有文件 (*.agf *.agk), while 代发数据文件(*.agf) keeps its single pair of brackets.
  void filtersInQtForm() {
    QCOMPARE(QtFilterEntries(QStringLiteral("代发数据文件(*.agf)|*.agf|所有文件|*.agf;*.agk")),
             (QStringList{"代发数据文件(*.agf)", "所有文件 (*.agf *.agk)"}));
    QCOMPARE(QtFilterEntries(QStringLiteral("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx")),
             QStringList{"Excel文件(*.xls *.xlsx)"});
    QCOMPARE(QtFilterEntries(QStringLiteral("文本文件|*.txt")), QStringList{"文本文件 (*.txt)"});
    // Index 1 is the second pair, b, whose pattern text splits at the semicolon.
    QCOMPARE(ParseFilter(QStringLiteral("a|*.a|b|*.b;*.c"))[1].patterns,
             (QStringList{"*.b", "*.c"}));
    const QString excel = QStringLiteral("Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls");
    // FilterEntryFor returns the whole pair, title and patterns, so the result is itself a valid
    // filter. Case does not matter (.XLS finds *.xls), and the extension may be any of an entry's
    // patterns, as .c is below.
    QCOMPARE(FilterEntryFor(excel, QStringLiteral(".xlsx")),
             QStringLiteral("Excel文件(*.xlsx)|*.xlsx"));
    QCOMPARE(FilterEntryFor(excel, QStringLiteral(".XLS")),
             QStringLiteral("Excel文件(*.xls)|*.xls"));
    QCOMPARE(FilterEntryFor(QStringLiteral("b|*.b;*.c"), QStringLiteral(".c")),
             QStringLiteral("b|*.b;*.c"));
    // .x begins both .xlsx and .xls, but only a whole extension matches; without a match the
    // result is empty.
    QVERIFY(FilterEntryFor(excel, QStringLiteral(".x")).isEmpty());
  }

  // The filter's extension is added unless the name already ends in it. A different one is kept
  // and not replaced, so list.txt becomes list.txt.btk; list.BTK counts as a match and keeps its
  // capitals.
  void saveChooserAppliesTheExtensionRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "list"
                                  << "list.btk";
    QTest::newRow("another extension") << "list.txt"
                                       << "list.txt.btk";
    QTest::newRow("the filter's extension") << "list.BTK"
                                            << "list.BTK";
  }

  void saveChooserAppliesTheExtensionRule() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      // This is the object name of the name field in Qt's own file dialog; a native dialog of the
      // platform has no such child.
      auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      nameBox->setText(typed);
      // QFileDialog declares accept() protected while QDialog has it public, hence the cast. The
      // call is virtual, so the file dialog's version still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    QtPrompter prompter;
    // The start path supplies the folder; its name x.btk is overwritten by the typed one, so the
    // result is that folder with the completed name.
    const auto chosen = prompter.AskSaveFile(QStringLiteral("批量开户数据文件(*.btk)|*.btk"),
                                             dir.filePath(QStringLiteral("x.btk")));
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, dir.filePath(saved));
  }

  void completedNameOfAnExistingFileIsAskedAbout() {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("list.btk")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    int questions = 0;
    // Three windows follow one another: chooser, question, chooser again. Each handler is queued
    // from inside the one before, ahead of the click or accept() that brings up the next window.
    // The typed "list" names no file; only with .btk added does it meet the existing one, so the
    // question has to come after the name is completed.
    std::function<void(QFileDialog*)> type = [&](QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("list");
      WhenShown<QMessageBox>([&](QMessageBox* box) {
        ++questions;
        for (QAbstractButton* b : box->buttons()) {
          if (b->text() == QStringLiteral("否(&N)")) b->click();
        }
        // Answered 否: the chooser comes back; cancel it.
        WhenShown<QFileDialog>([](QFileDialog* again) { again->reject(); });
      });
      static_cast<QDialog*>(dialog)->accept();
    };
    WhenShown<QFileDialog>(type);
    QtPrompter prompter;
    const auto chosen =
        prompter.AskSaveFile(QStringLiteral("批量开户数据文件(*.btk)|*.btk"), dir.filePath("x"));
    QCOMPARE(questions, 1);
    // Cancelling the second chooser yields no path, and the name refused before is not handed
    // back.
    QVERIFY(!chosen.has_value());
  }

  // The choosers start where the person last chose a file, also after a restart (the folder
  // is kept in the configuration folder).
  void choosersRememberTheLastFolder() {
    QTemporaryDir config, first, second;
    // Points the configuration at a temporary folder, so the remembered folder is neither read
    // from nor written to the real one.
    AppPaths::SetConfigDirOverride(config.path());
    QFile file(first.filePath(QStringLiteral("a.agf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Three choosers in a row share one memory: this one opens a file in `first`, the second must
    // start there and saves into `second`, and the third must start in `second`. A folder used for
    // saving thus also counts for opening.
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      dialog->selectFile(first.filePath(QStringLiteral("a.agf")));
      static_cast<QDialog*>(dialog)->accept();
    });
    QtPrompter prompter;
    QCOMPARE(prompter.AskOpenFile(QStringLiteral("代发数据文件(*.agf)|*.agf")),
             std::optional(first.filePath(QStringLiteral("a.agf"))));
    QString startedIn;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      startedIn = dialog->directory().absolutePath();
      // No file of this name exists, so the save goes through without a question about
      // overwriting.
      dialog->selectFile(second.filePath(QStringLiteral("b.agf")));
      static_cast<QDialog*>(dialog)->accept();
    });
    // The empty start path names no folder, which leaves the remembered one to decide.
    QVERIFY(prompter.AskSaveFile(QStringLiteral("代发数据文件(*.agf)|*.agf"), QString()));
    QCOMPARE(startedIn, QDir(first.path()).absolutePath());
    // The save was made in the second folder: the next chooser starts there.
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      startedIn = dialog->directory().absolutePath();
      dialog->reject();
    });
    QVERIFY(!prompter.AskOpenFile(QStringLiteral("代发数据文件(*.agf)|*.agf")));
    QCOMPARE(startedIn, QDir(second.path()).absolutePath());
    // The override is global and its folder vanishes with `config`, so it is withdrawn before the
    // next test runs.
    AppPaths::SetConfigDirOverride(QString());
  }

  void openChooserReportsTheEntry() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.agk")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString initialFilter;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      initialFilter = dialog->selectedNameFilter();
      QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
      // The entry is changed while the chooser is open, so the one reported must be the final
      // selection and not the one it opened with.
      dialog->selectNameFilter(dialog->nameFilters()[1]);
      dialog->selectFile(file.fileName());
      static_cast<QDialog*>(dialog)->accept();
    });
    // Entries count from 1 here: the 3 preselects 所有文件, the third. Qt's nameFilters() counts from
    // 0, so index 1 above is the second entry, 代扣数据文件, and comes back as 2.
    const auto choice = ChooseOpenFile(
        QStringLiteral("代发数据文件(*.agf)|*.agf|代扣数据文件(*.agk)|*.agk|所有文件|*.agf;*.agk"),
        3, dir.path());
    QVERIFY(choice.has_value());
    QCOMPARE(initialFilter, QStringLiteral("所有文件 (*.agf *.agk)"));
    QCOMPARE(choice->path, file.fileName());
    QCOMPARE(choice->entry, 2);
  }
};

QTEST_MAIN(ShellDialogsTest)
#include "shell_dialogs_test.moc"
