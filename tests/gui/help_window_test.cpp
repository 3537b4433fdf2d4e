// The help window: it opens at the page of the window or dialog the clerk works in, every page
// the program opens exists in the built manual, the contents and the search lead to pages.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

#include "dialogs/about_dialog.h"
#include "dialogs/batch_return_order_dialog.h"
#include "feedback/import_report.h"
#include "formats/import_review_dialog.h"
#include "formats/port_dialog.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/help_topics.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell_modal.h"
#include "shell_test_documents.h"
#include "window_fixture.h"

using namespace ordal;
using ordal::testing::TestDocument;
using ordal::testing::WhenShown;

// Lets WindowKind be used as a column type in the data tables below.
Q_DECLARE_METATYPE(ordal::WindowKind)

namespace {

// The places (id and a name) of a built page.
bool pageHasPlace(const QString& topic) {
  // "batch.html#return" splits into the file "batch.html" and the place "return". Without a # the
  // place is empty, and it is enough that the page can be opened.
  const QString file = topic.section(QLatin1Char('#'), 0, 0);
  const QString place = topic.section(QLatin1Char('#'), 1);
  QFile page(QDir(HelpWindow::ManualFolder()).filePath(file));
  if (!page.open(QIODevice::ReadOnly)) return false;
  const QString html = QString::fromUtf8(page.readAll());
  // The text is searched for as it stands, so a place counts only if the page writes it as
  // name="..." with double quotes.
  return place.isEmpty() || html.contains(QStringLiteral("name=\"%1\"").arg(place));
}

}  // namespace

class HelpWindowTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.configFolder = false});
    HelpWindow::SetManualFolder(QString());
    DocumentRegistry::Clear();
    // Kinds 0 and 1 both open a payroll window, which is why new payroll and withholding documents
    // lead to the same help page.
    for (int kind : {0, 1, 2, 3, 4}) {
      const WindowKind sort = kind <= 1   ? WindowKind::Payroll
                              : kind == 2 ? WindowKind::PayrollReturn
                              : kind == 3 ? WindowKind::BatchOpening
                                          : WindowKind::BatchReturn;
      // `sort` is captured by value because the function is called long after this pass of the
      // loop has ended.
      DocumentRegistry::RegisterWindow(kind, [sort] { return new TestDocument(sort); });
    }
    QVERIFY(ShowMainWindow(900, 600));
  }

  void cleanup() {
    // Current() is null when a test opened no help window, and deleting null does nothing. The
    // help window goes before End() takes down the rest.
    delete HelpWindow::Current();
    End();
    // One test points the manual at a temporary folder that is gone by now, so the setting must
    // not reach the next test.
    HelpWindow::SetManualFolder(QString());
  }

  void opensAtThePageOfTheActiveDocument_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("topic");
    // An empty command opens no document, which leaves the help at the start page.
    QTest::newRow("nothing open") << QString() << "index.html";
    QTest::newRow("payroll") << "miNewDaiFa"
                             << "payroll.html";
    QTest::newRow("withholding") << "miNewDaiKou"
                                 << "payroll.html";
    QTest::newRow("batch") << "miNewBatch"
                           << "batch.html";
  }

  void opensAtThePageOfTheActiveDocument() {
    QFETCH(QString, command);
    QFETCH(QString, topic);
    // The command is the object name of the action; a name that does not exist would give null
    // here and crash the test.
    if (!command.isEmpty()) main_->findChild<QAction*>(command)->trigger();
    main_->miTopic->trigger();
    HelpWindow* help = HelpWindow::Current();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QCOMPARE(help->CurrentTopic(), topic);
    // fileName() leaves out the part after #, so only the file part of the topic is compared.
    QCOMPARE(help->Browser()->source().fileName(), topic.section(QLatin1Char('#'), 0, 0));
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  // The return windows are opened from files; their topics come from their kind.
  void returnWindowsHaveTheirOwnPlace_data() {
    QTest::addColumn<WindowKind>("sort");
    QTest::addColumn<QString>("topic");
    QTest::newRow("payroll return") << WindowKind::PayrollReturn << "payroll.html#return";
    QTest::newRow("batch return") << WindowKind::BatchReturn << "batch.html#return";
  }

  void returnWindowsHaveTheirOwnPlace() {
    QFETCH(WindowKind, sort);
    QFETCH(QString, topic);
    TestDocument document(sort);
    QCOMPARE(HelpTopicFor(&document), topic);
    HelpWindow* help = HelpWindow::ShowFor(&document);
    QVERIFY(help != nullptr);
    QCOMPARE(help->CurrentTopic(), topic);
    // For "batch.html#return" the browser must stand at "return" and not just at the top of the
    // page.
    QCOMPARE(help->Browser()->source().fragment(), topic.section(QLatin1Char('#'), 1));
  }

  // F1 inside a modal dialog opens its page, in a help window the dialog does not block.
  void f1InADialogOpensItsPage() {
    // The results are copied out and checked after exec(). A failed QCOMPARE inside the lambda
    // would return only from the lambda, skip reject() and leave the dialog open for good.
    QString topic;
    QWidget* parent = nullptr;
    bool visible = false;
    BatchReturnOrderDialog dialog(main_.get());
    // Set up before exec(), which does not return until the lambda has rejected the dialog.
    WhenShown<BatchReturnOrderDialog>([&](BatchReturnOrderDialog* shown) {
      // The key goes to the control that has the focus, as a real key press would, or to the
      // dialog itself if none has it.
      QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
      if (HelpWindow* help = HelpWindow::Current()) {
        topic = help->CurrentTopic();
        // The parent must be the dialog: a modal dialog blocks other windows but not its own
        // children.
        parent = help->parentWidget();
        visible = help->isVisible();
        help->close();
      }
      shown->reject();
    });
    dialog.exec();
    QCOMPARE(topic, QStringLiteral("batch.html#reorder"));
    QCOMPARE(parent, static_cast<QWidget*>(&dialog));
    QVERIFY(visible);
  }

  void dialogsHaveTheirPages() {
    ImportReviewDialog review{ImportReport()};
    QCOMPARE(HelpTopicFor(&review), QStringLiteral("messages.html#review"));
    PortDialog port{PortFileInfo()};
    QCOMPARE(HelpTopicFor(&port), QStringLiteral("formats.html"));
    AboutDialog about;
    QCOMPARE(HelpTopicFor(&about), QStringLiteral("index.html"));
    // A control inside a dialog leads to the dialog's page.
    QLineEdit* edit = review.findChild<QLineEdit*>();
    // The check applies only if the dialog has an edit field at all.
    if (edit != nullptr) QCOMPARE(HelpTopicFor(edit), QStringLiteral("messages.html#review"));
  }

  // Every page and place the program can open is in the built manual.
  void everyTopicOfTheProgramIsInTheManual() {
    // Must name every topic that occurs in help_topics.cpp. A topic added there fails the second
    // half of this test until it is listed here, and once listed the first half demands its page
    // in the manual.
    const QStringList topics = {
        "index.html",           "payroll.html",           "payroll.html#return",
        "payroll.html#record",  "payroll.html#save",      "batch.html",
        "batch.html#return",    "batch.html#record",      "batch.html#reorder",
        "agreements.html",      "start.html#association", "start.html#search",
        "start.html#sort",      "formats.html",           "formats.html#return-export",
        "messages.html#review", "messages.html#progress", "printing.html"};
    for (const QString& topic : topics) QVERIFY2(pageHasPlace(topic), qPrintable(topic));
    QFile source(QStringLiteral(ORDAL_SOURCE_DIR "/src/gui/shell/help_topics.cpp"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(source.readAll());
    // Matches a quoted page name with an optional place, such as "batch.html#return", and captures
    // it without the quotes. Only lower-case letters and hyphens are recognised, so a topic with a
    // digit or a capital would go unnoticed.
    const QRegularExpression quoted(QStringLiteral("\"([a-z-]+\\.html(?:#[a-z-]+)?)\""));
    int seen = 0;
    for (const QRegularExpressionMatch& m : quoted.globalMatch(code)) {
      ++seen;
      QVERIFY2(topics.contains(m.captured(1)), qPrintable(m.captured(1)));
    }
    // Without this a pattern that matches nothing would let the loop pass with no topic checked.
    QVERIFY(seen >= 15);
  }

  void contentsLeadToPagesAndPlaces() {
    HelpWindow* help = HelpWindow::ShowTopic(QStringLiteral("index.html"));
    QVERIFY(help != nullptr);
    QTreeWidget* contents = help->Contents();
    QVERIFY(contents->topLevelItemCount() >= 9);
    QTreeWidgetItem* batch = nullptr;
    for (int i = 0; i < contents->topLevelItemCount(); ++i)
      if (contents->topLevelItem(i)->text(0) == QStringLiteral("批量开户"))
        batch = contents->topLevelItem(i);
    QVERIFY(batch != nullptr);
    QTreeWidgetItem* reorder = nullptr;
    for (int k = 0; k < batch->childCount(); ++k)
      if (batch->child(k)->text(0) == QStringLiteral("批量开户回盘调整")) reorder = batch->child(k);
    QVERIFY(reorder != nullptr);
    // The signal is sent directly, so the entry need not be unfolded or visible.
    emit contents->itemClicked(reorder, 0);
    QCOMPARE(help->CurrentTopic(), QStringLiteral("batch.html#reorder"));
    // A link inside a page leads to its target.
    emit help->Browser()->anchorClicked(QUrl(QStringLiteral("agreements.html#save-key")));
    QCOMPARE(help->CurrentTopic(), QStringLiteral("agreements.html#save-key"));
    // The contents must follow the link as well, so that the marked entry is the place now on
    // show.
    QCOMPARE(contents->currentItem()->text(0), QStringLiteral("保存时再次输入密钥"));
  }

  void searchFindsThePagesHoldingEveryWord() {
    HelpWindow* help = HelpWindow::ShowTopic(QStringLiteral("index.html"));
    QVERIFY(help != nullptr);
    // Two words separated by a space; a page is found only if it holds both.
    const QStringList found = help->Search(QStringLiteral("回盘调整 来盘文件"));
    QVERIFY(found.contains(QStringLiteral("批量开户")));
    QVERIFY(!found.contains(QStringLiteral("打印")));
    // The list on screen must show the same pages that Search() returned.
    QCOMPARE(help->Results()->count(), found.size());
    // Case is ignored for Latin letters.
    QVERIFY(help->Search(QStringLiteral("ORDAL-CLI")).contains(QStringLiteral("命令行工具")));
    QVERIFY(help->Search(QStringLiteral("没有这个词的页")).isEmpty());
    // The list has one line although Search() returned nothing, so its count cannot be taken as
    // the number of hits. The line has no flags and cannot be chosen.
    QCOMPARE(help->Results()->count(), 1);  // the line saying nothing was found
    QCOMPARE(help->Results()->item(0)->flags(), Qt::NoItemFlags);
    // Choosing a result opens its page.
    help->Search(QStringLiteral("Config.dat.bak"));
    QVERIFY(help->Results()->count() >= 1);
    emit help->Results()->itemActivated(help->Results()->item(0));
    QVERIFY(!help->CurrentTopic().isEmpty());
    // Looks in the text on show, so the result must have led to a page that really holds the word.
    QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("Config.dat.bak")));
  }

  // Answered without a display: no window system is needed to ask.
  void programAnswersVersionAndHelpWithoutADisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Names the platform that needs a display just after both display variables were removed. A
    // program that set up its windows before looking at its options would fail to start here.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("--help")}) {
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(QStringLiteral(ORDAL_GUI_PATH), {option});
      // Also fails if the program could not be started or hangs for more than 30 seconds.
      QVERIFY(p.waitForFinished(30000));
      QCOMPARE(p.exitCode(), 0);
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      QVERIFY2(out.startsWith(option == QLatin1String("--version")
                                  ? QStringLiteral("ordal（代发代扣）")
                                  : QStringLiteral("用法: ordal [数据文件]")),
               qPrintable(out));
    }
  }

  void withoutTheManualTheClerkIsTold() {
    QTemporaryDir empty;
    // An existing but empty folder, so the pages are missing and not the folder itself.
    HelpWindow::SetManualFolder(empty.path());
    main_->miTopic->trigger();
    // No window may be left behind, not even an empty one; the clerk gets exactly one message, and
    // it is an error.
    QVERIFY(HelpWindow::Current() == nullptr);
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("没有找到帮助文件.")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
  }

 private:
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
