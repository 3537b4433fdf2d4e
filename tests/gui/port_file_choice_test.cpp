// The file choices of the import and export commands: the dialogs' answers checked against
// the files they name, the ".xls" name of a workbook, the bank's DBF pair, and every command
// of the format registry asking through its own dialog from the menu.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "config_folder.h"
#include "datafiles/port_command.h"
#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "documents/document_window.h"
#include "documents/staged_import_command.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "porting/format_registry.h"
#include "records/code_tables.h"
#include "records/file_kind.h"
#include "records/record_table.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "widgets/prompter.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

void writeFile(const QString& path, const QByteArray& content = "old") {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  file.write(content);
}

// Gives an empty array for an unreadable file as well as for an empty one, so callers compare with
// non-empty content.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves Title and Filter unset; a test that needs one fills it in itself.
PortFileInfo info(int forRead, const QString& ext, int option = 0) {
  PortFileInfo i;
  i.ForRead = forRead;
  i.DefaultExt = ext;
  i.Option = option;
  return i;
}

// An unknown name ends the whole run through qFatal, so the dereference below it is reached only
// with an entry. The reference is to the command the entry points at, not to the local `entry`.
const PortCommand& named(const char* name) {
  const auto entry = FormatRegistry::CommandNamed(QString::fromLatin1(name));
  if (!entry) qFatal("no command %s", name);
  return *entry->Command;
}

}  // namespace

// Tests the layer above the dialogs: ReplacePortDialog and ReplaceReturnExportDialog install
// lambdas that fill in an answer and return true for OK or false for cancel. An installed lambda
// stays in use for later calls until it is replaced.
class PortFileChoiceTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    // No configuration folder is requested from the fixture; the menu test, which opens a main
    // window, creates its own.
    Begin({.configFolder = false});
  }

  void cleanup() { End(); }

  void askPortFileKeepsAnExistingTarget() {
    PortFileInfo asked = info(0, QStringLiteral(".txt"));
    asked.Title = QStringLiteral("导出");
    QVERIFY(!AskPortFile(asked));  // no dialog: cancelled

    const QString target = path("out.txt");
    writeFile(target, "earlier export");
    ReplacePortDialog([&](PortFileInfo& answer) {
      answer.FileName = target;
      answer.Separator = ',';
      return true;
    });
    QVERIFY(AskPortFile(asked));
    QCOMPARE(asked.FileName, target);
    QCOMPARE(asked.Separator, ',');
    QVERIFY(asked.ReplaceExisting);
    QCOMPARE(readFile(target), QByteArray("earlier export"));

    // Reading never replaces; a new target needs no replacing.
    asked = info(1, QStringLiteral(".txt"));
    QVERIFY(AskPortFile(asked));
    QVERIFY(!asked.ReplaceExisting);
    // The target still exists and the direction is export, but in folder mode the answer is not
    // treated as a file to be replaced.
    asked = info(0, QStringLiteral(".txt"), kPortFolderMode);
    QVERIFY(AskPortFile(asked));
    QVERIFY(!asked.ReplaceExisting);
    QFile::remove(target);
    asked = info(0, QStringLiteral(".txt"));
    QVERIFY(AskPortFile(asked));
    QVERIFY(!asked.ReplaceExisting);
    QVERIFY(prompter_->ShownTexts().isEmpty());

    // The handler changes the record and then cancels. The caller's record must stay empty, so the
    // handler's change may not be passed on.
    ReplacePortDialog([](PortFileInfo& answer) {
      answer.FileName = QStringLiteral("changed");
      return false;
    });
    asked = info(0, QStringLiteral(".txt"));
    QVERIFY(!AskPortFile(asked));
    QVERIFY(asked.FileName.isEmpty());
  }

  void askPortFileRefusesATargetThatCannotBeReplaced() {
    const QString target = path("folder.txt");
    // A folder with a fitting .txt name passes as a file name but cannot be replaced by a file;
    // the expected message carries the system's own text for EISDIR.
    QVERIFY(QDir().mkdir(target));
    ReplacePortDialog([&](PortFileInfo& answer) {
      answer.FileName = target;
      return true;
    });
    PortFileInfo asked = info(0, QStringLiteral(".txt"));
    QVERIFY(!AskPortFile(asked));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("无法替换原有文件: %1").arg(qt_error_string(EISDIR))));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    QVERIFY(QFileInfo(target).isDir());

#ifndef Q_OS_WIN
    // A pipe is refused before anything is written.
    const QString pipe = path("pipe.txt");
    // Opening a named pipe for writing normally blocks until there is a reader, so the refusal has
    // to come from looking at the file type and not from trying to open it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ReplacePortDialog([&](PortFileInfo& answer) {
      answer.FileName = pipe;
      return true;
    });
    prompter_->Clear();
    QVERIFY(!AskPortFile(asked));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("无法替换原有文件: 目标是一个命名管道，不是普通文件")));
#endif
  }

  void askReturnExportFilesFlagsExistingTargets() {
    ReturnExportFileInfo asked;
    asked.Extension = QStringLiteral(".txt");
    QVERIFY(!AskReturnExportFiles(asked));

    writeFile(path("STK1.txt"), "succ");
    writeFile(path("STK2.txt"), "fail");
    // Captured by reference in the handler below, so changing this variable changes the later
    // answers without installing a new handler.
    bool exportFail = true;
    ReplaceReturnExportDialog([&](ReturnExportFileInfo& answer) {
      answer.Folder = folder();
      answer.SuccFileName = QStringLiteral("STK1.txt");
      answer.FailFileName = QStringLiteral("STK2.txt");
      answer.ExportSucc = true;
      answer.ExportFail = exportFail;
      return true;
    });
    QVERIFY(AskReturnExportFiles(asked));
    QVERIFY(asked.ReplaceSucc);
    QVERIFY(asked.ReplaceFail);
    QCOMPARE(readFile(path("STK1.txt")), QByteArray("succ"));
    QCOMPARE(readFile(path("STK2.txt")), QByteArray("fail"));
    exportFail = false;
    // `asked` still has ReplaceFail set from the call before. The flag must therefore be written
    // anew, and a part that is not exported needs no replacing although STK2.txt exists.
    QVERIFY(AskReturnExportFiles(asked));
    QVERIFY(asked.ReplaceSucc);
    QVERIFY(!asked.ReplaceFail);

    // The succeeded file is looked at first.
    QFile::remove(path("STK1.txt"));
    // A folder now stands in place of the succeeded file, so replacing it must fail, while
    // STK2.txt remains an ordinary file.
    QVERIFY(QDir().mkdir(path("STK1.txt")));
    exportFail = true;
    // Starts from an empty record, so the Folder check at the end shows that a refused answer is
    // not copied back.
    asked = ReturnExportFileInfo{};
    QVERIFY(!AskReturnExportFiles(asked));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("无法替换原有文件：") + path("STK1.txt")));
    QVERIFY(asked.Folder.isEmpty());
  }

  void importChoiceTakesTheAnswer() {
    const PortCommand& command = named("miTextTo");
    PortFileInfo seen;
    ReplacePortDialog([&](PortFileInfo& answer) {
      // Copied before the answer is filled in, so `seen` holds what the command asked with.
      seen = answer;
      answer.FileName = path("in.csv");
      // The dialog answers with a tab, but the name ends in .csv and the settings must come out
      // with a comma: the extension wins over the chosen separator.
      answer.Separator = '\t';
      answer.ClearData = false;
      return true;
    });
    const std::optional<PortSettings> settings = ChooseImport(command);
    QVERIFY(settings);
    QCOMPARE(seen.Title, command.Title);
    QCOMPARE(seen.ForRead, 1);
    QCOMPARE(settings->FileName, path("in.csv"));
    QCOMPARE(settings->Separator, std::optional<char>(','));
    QVERIFY(!settings->ClearExisting);

    ReplacePortDialog([](PortFileInfo& answer) {
      answer.FileName = QStringLiteral("x.txt");
      return false;
    });
    QVERIFY(!ChooseImport(command));
  }

  // A return's part left out has no table to write.
  void returnExportChoiceLeavesOutAPart() {
    const PortCommand& command = named("miToText");
    ReturnExportFileInfo seen;
    ReplaceReturnExportDialog([&](ReturnExportFileInfo& answer) {
      // ExportFail is left untouched by the handler, so the failed part is exported because it was
      // offered as selected.
      seen = answer;
      answer.Folder = folder();
      answer.SuccFileName = QStringLiteral("S.txt");
      answer.FailFileName = QStringLiteral("F.txt");
      answer.ExportSucc = false;
      answer.Separator = ',';
      return true;
    });
    const std::optional<ExportChoice> choice = ChooseExport(command, kPayrollReturn, true, true);
    QVERIFY(choice);
    QVERIFY(seen.ExportSucc && seen.ExportFail && seen.ChooseTables);
    // With the succeeded part left out, its table and file name are both empty. The failed part
    // keeps its second place, with folder and name joined, instead of moving up to FileName.
    QVERIFY(!choice->Primary);
    QVERIFY(choice->Secondary);
    QVERIFY(choice->Settings.FileName.isEmpty());
    QCOMPARE(choice->Settings.SecondFileName, folder() + QStringLiteral("F.txt"));
    QCOMPARE(choice->Settings.Separator, std::optional<char>(','));

    // The data kinds ask for one file.
    bool portAsked = false;
    ReplacePortDialog([&](PortFileInfo& answer) {
      portAsked = true;
      answer.FileName = path("one.txt");
      return true;
    });
    const std::optional<ExportChoice> one = ChooseExport(command, kBatchData, true, false);
    QVERIFY(one && portAsked);
    QCOMPARE(one->Settings.FileName, path("one.txt"));
  }

  // There is no .xls writer: the dialog's ".xls" choice is offered as ".xlsx" instead.
  void xlsNameIsOfferedAsXlsx_data() {
    QTest::addColumn<bool>("xlsxExists");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("chosen");
    // The rows without an existing book.xlsx must come first: dir_ lasts for the whole test
    // object, and the later rows create that file without removing it.
    QTest::newRow("agreed") << false << QList<int>{int(MsgResult::Yes)} << true;
    QTest::newRow("declined") << false << QList<int>{int(MsgResult::No)} << false;
    // The first answer accepts the .xlsx name, the second agrees to replace the file already
    // there.
    QTest::newRow("agreed, replaced")
        << true << QList<int>{int(MsgResult::Yes), int(MsgResult::Yes)} << true;
    QTest::newRow("agreed, kept") << true << QList<int>{int(MsgResult::Yes), int(MsgResult::No)}
                                  << false;
  }

  void xlsNameIsOfferedAsXlsx() {
    QFETCH(bool, xlsxExists);
    QFETCH(QList<int>, answers);
    QFETCH(bool, chosen);
    const QString offer = QStringLiteral(
        "本程序不能写入.xls格式的Excel文件，只能写入.xlsx格式。\n是否改为保存为 %1？");
    ReplacePortDialog([&](PortFileInfo& answer) {
      // The upper-case ending checks that the extension is matched without regard to case; the
      // offered name becomes book.xlsx.
      answer.FileName = path("book.XLS");
      return true;
    });
    if (xlsxExists) writeFile(path("book.xlsx"));
    for (int a : answers) prompter_->QueueAnswer(MsgResult(a));
    const std::optional<ExportChoice> choice =
        ChooseExport(named("miToExcel"), kPayrollData, true, false);
    QCOMPARE(choice.has_value(), chosen);
    if (chosen) QCOMPARE(choice->Settings.FileName, path("book.xlsx"));
    // One message per queued answer: a new file brings the offer alone, while an agreed name that
    // already exists brings the replace question too.
    QCOMPARE(prompter_->ShownMessages().size(), size_t(answers.size()));
    QCOMPARE(prompter_->ShownTexts()[0], offer.arg(QDir::toNativeSeparators(path("book.xlsx"))));
    for (const auto& shown : prompter_->ShownMessages()) {
      QCOMPARE(shown.kind, MsgKind::Question);
      QCOMPARE(shown.buttons, MsgButtons::YesNo);
    }
    QVERIFY(!QFile::exists(path("book.XLS")));
  }

  void dbfReturnPairComesFromAFolder() {
    // Only the failed records: a return with failed records only.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("only2")));
    // The copy is named stk2.DBF on purpose. The search must ignore case and return the name as it
    // stands on disk.
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return/STK2.dbf"),
                        path("only2/stk2.DBF")));
    prompter_->QueueFile(path("only2"));
    std::optional<DbfFormat::ReturnPair> pair = ChooseDbfReturnPair();
    QVERIFY(pair);
    QCOMPARE(pair->Failed, path("only2/stk2.DBF"));
    // The absent half of the pair still gets a path, made from the folder and its usual name, and
    // its absence causes no message.
    QCOMPARE(pair->Succeeded, path("only2") + QDir::separator() + QStringLiteral("STK1.dbf"));
    QVERIFY(prompter_->ShownMessages().empty());

    // Neither file: the folder message.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("none")));
    prompter_->QueueFile(path("none"));
    QVERIFY(!ChooseDbfReturnPair());
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(QStringLiteral("目录 %1 下没有DBF格式的银行返回文件.")
                             .arg(path("none") + QDir::separator())));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);

    // A cancelled folder choice says nothing.
    prompter_->Clear();
    prompter_->QueueFile(std::nullopt);
    QVERIFY(!ChooseDbfReturnPair());
    QVERIFY(prompter_->ShownMessages().empty());
  }

  // Every command of the registry, from its menu entry in each window that offers it, asks
  // through its own dialog; cancelled, the document is as it was.
  void everyMenuCommandAsksItsOwnDialog() {
    ConfigFolder config;
    // The code tables and the document registry are shared state that outlives this test, so both
    // are reset at its end.
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    DocumentRegistry::Clear();
    RegisterDocumentWindows();
    // Held by pointer so that the window can be destroyed before the registry is cleared, ahead of
    // the end of the scope.
    auto main = std::make_unique<MainWindow>();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    std::vector<PortFileInfo> asked;
    std::vector<ReturnExportFileInfo> askedReturn;
    // Both handlers record the question and cancel, so no import or export goes ahead and the
    // question itself can be examined.
    ReplacePortDialog([&](PortFileInfo& answer) {
      asked.push_back(answer);
      return false;
    });
    ReplaceReturnExportDialog([&](ReturnExportFileInfo& answer) {
      askedReturn.push_back(answer);
      return false;
    });
    int tried = 0;
    for (const FormatRegistry::Entry& entry : FormatRegistry::Commands()) {
      const PortCommand& command = *entry.Command;
      for (const uint8_t kind :
           {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn}) {
        if (!command.OfferedFor(kind)) continue;
        // Labels a failure with the command and the document kind, since the same checks run for
        // many pairs.
        const QByteArray where = command.Name.toLatin1() + " in kind " + QByteArray::number(kind);
        main->AddDocument(DocumentRegistry::Window(kind)());
        DocumentWindow* window = main->ActiveChild();
        // The new window must be the active one; otherwise the menu action would work on some
        // other document.
        QVERIFY2(window != nullptr && window->Doc().Kind() == kind, where.constData());
        QAction* action = main->PortCommandAction(command.Name);
        QVERIFY2(action != nullptr && action->isEnabled(), where.constData());
        // Emptied for each pair, so the size checks below count the dialogs opened by this one
        // trigger.
        asked.clear();
        askedReturn.clear();
        action->trigger();
        // Exactly one dialog may open, and the other kind must stay silent. Which one is expected
        // depends on the document kind as well as on the command.
        if (AsksForReturnFiles(command, kind)) {
          QVERIFY2(asked.empty() && askedReturn.size() == 1, where.constData());
          QCOMPARE(askedReturn[0].Title, command.Title);
          QCOMPARE(askedReturn[0].Extension, command.DefaultExtension);
        } else {
          QVERIFY2(askedReturn.empty() && asked.size() == 1, where.constData());
          QCOMPARE(asked[0].Title, command.Title);
          QCOMPARE(asked[0].Filter, command.Filter);
          QCOMPARE(asked[0].DefaultExt, command.DefaultExtension);
          QCOMPARE(asked[0].ForRead, command.Direction == PortDirection::Import ? 1 : 0);
          QCOMPARE(asked[0].Option, command.FolderMode ? kPortFolderMode : 0);
        }
        QVERIFY2(!window->IsModified() && window->GetRecordCount() == 0, where.constData());
        ++tried;
        // Closing the document here leaves the next pair to start with its own window as the only
        // one.
        main->actCloseAll->trigger();
        QVERIFY(main->Children().isEmpty());
      }
    }
    // Counts pairs of command and document kind, not commands, and changes when a command is added
    // or offered for another kind. It also keeps the test from passing when the loops skip
    // everything.
    QCOMPARE(tried, 39);
    main.reset();
    DocumentRegistry::Clear();
    ResetCodeTables();
  }

 private:
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  // Ends with a separator, so a file name can be appended directly, as the expected SecondFileName
  // does.
  QString folder() const { return dir_.path() + QDir::separator(); }

  // One folder for all tests of this class, not renewed in init(), so files left by one test or
  // data row are still there for the next.
  QTemporaryDir dir_;
};

QTEST_MAIN(PortFileChoiceTest)
#include "port_file_choice_test.moc"
