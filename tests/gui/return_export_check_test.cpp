// The checks of the return-export dialog on 确定: the folder, the source table an answer is
// written beside, the files' names, the question before replacing, one file for both parts.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "datafiles/port_file_info.h"
#include "formats/return_export_check.h"
#include "scripted_prompter.h"
#include "widgets/prompter.h"
#include "window_fixture.h"

using namespace ordal;

// Runs CheckReturnExport against a real temporary folder and a scripted prompter, without opening
// the dialog. A slot adjusts an entry, queues answers where a question is expected, and compares
// the verdict, the messages shown and the box named in focus_. The slots share info_, focus_ and
// dir_; init resets the first two and cleanup empties the folder, so no slot depends on what ran
// before it. Within a slot the messages pile up until Clear is called.
class ReturnExportCheckTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    Begin({.configFolder = false});
    // Slots change the extension and the folder mode, so each one starts from a new record.
    info_ = ReturnExportFileInfo{};
    info_.Extension = QStringLiteral(".txt");
    focus_ = ExportField::None;
  }

  void cleanup() {
    End();
    // dir_ lasts as long as the test object, so its contents must go after each slot. A leftover
    // STK2.txt, for example, would bring up the replace question in a slot that expects no
    // message.
    for (const QString& entry :
         QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
      const QString path = dir_.filePath(entry);
      if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
    }
  }

  // The folder is refused in turn as blank, as a relative path and as lacking the source table.
  // Comparing the whole list also shows that each refusal gave exactly one message.
  void folderRefusals() {
    QVERIFY(!check(entry(QStringLiteral("  "))));
    QVERIFY(!check(entry(QStringLiteral("out"))));
    // In this mode a complete, existing folder is not enough: Quelm.dbf has to be in it.
    info_.FolderMode = kPortFolderMode;
    info_.Extension = QStringLiteral(".dbf");
    QVERIFY(!check(entry(dir_.path())));
    QCOMPARE(focus_, ExportField::Folder);
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("请输入目录！"), QStringLiteral("请输入完整的目录！"),
                          QStringLiteral("指定的目录下不存在Quelm.dbf文件！")}));
    for (const auto& shown : prompter_->ShownMessages()) QCOMPARE(shown.kind, MsgKind::Error);
    prompter_->Clear();
    writeFile(path("Quelm.dbf"));
    QVERIFY(check(entry(dir_.path())));
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  void sourceTableFoundInAnyLetterCase() {
    info_.FolderMode = kPortFolderMode;
    info_.Extension = QStringLiteral(".dbf");
    for (const char* name : {"quelm.dbf", "QUELM.DBF"}) {
      writeFile(path(name));
      QVERIFY2(check(entry(dir_.path())), name);
      QVERIFY2(prompter_->ShownTexts().isEmpty(), name);
      // Otherwise the second round could pass on the file of the first. Where the file system
      // ignores letter case, both names even mean the same file.
      QFile::remove(path(name));
    }
  }

  void missingFolderCreatedOnlyWhenAgreed() {
    // The variable hides the method of the same name within its own initializer, hence this->. Two
    // levels are missing, so one Yes has to create both a and b.
    const QString folder = this->folder() + QStringLiteral("a") + PlatformSeparator() +
                           QStringLiteral("b") + PlatformSeparator();
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(!check(entry(folder)));
    QCOMPARE(focus_, ExportField::Folder);
    QVERIFY(!QFileInfo(folder).exists());
    prompter_->QueueAnswer(MsgResult::Yes);
    QVERIFY(check(entry(folder)));
    QVERIFY(QFileInfo(folder).isDir());
    const QString question = QStringLiteral("目录 \"%1\" 不存在，要创建吗？").arg(folder);
    QCOMPARE(prompter_->ShownTexts(), QStringList({question, question}));

    prompter_->Clear();
    // A plain file stands where a parent folder is needed, so creation fails even after Yes.
    writeFile(path("plain"));
    const QString underFile =
        path("plain") + PlatformSeparator() + QStringLiteral("x") + PlatformSeparator();
    prompter_->QueueAnswer(MsgResult::Yes);
    QVERIFY(!check(entry(underFile)));
    QCOMPARE(prompter_->ShownTexts().last(),
             QStringLiteral("无法创建目录 \"%1\" ！").arg(underFile));
  }

  void fileNamesAndOverwriteQuestion() {
    ReturnExportEntry e = entry(dir_.path());
    // A name of blanks counts as missing.
    e.SuccFile = QStringLiteral(" ");
    QVERIFY(!check(e));
    QCOMPARE(focus_, ExportField::SuccFile);
    // The success name is still blank, but once its part is unticked it is no longer checked and
    // the failure name comes next.
    e.Succ = false;
    e.FailFile.clear();
    QVERIFY(!check(e));
    QCOMPARE(focus_, ExportField::FailFile);
    // With neither part ticked both names are ignored, and the complaint is that nothing was
    // chosen.
    e.Fail = false;
    QVERIFY(!check(e));
    QCOMPARE(prompter_->ShownTexts(), QStringList({QStringLiteral("请输入成功记录文件名！"),
                                                   QStringLiteral("请输入失败文件名！"),
                                                   QStringLiteral("请选择导出成功/失败文件！")}));

    prompter_->Clear();
    writeFile(path("STK2.txt"));
    e = entry(dir_.path());
    // Only STK2.txt exists; one file in the way is enough for the question.
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(!check(e));
    // Declining points to no box: focus_, last seen as FailFile above, is back at None.
    QCOMPARE(focus_, ExportField::None);
    prompter_->QueueAnswer(MsgResult::Yes);
    QVERIFY(check(e));
    QCOMPARE(prompter_->ShownTexts(), QStringList({QStringLiteral("是否覆盖已存在的文件？"),
                                                   QStringLiteral("是否覆盖已存在的文件？")}));
    // The unchecked file's name does not count.
    prompter_->Clear();
    e.Fail = false;
    QVERIFY(check(e));
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  void bothPartsNeedTwoFiles_data() {
    QTest::addColumn<QString>("succ");
    QTest::addColumn<QString>("fail");
    QTest::addColumn<bool>("succChecked");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same") << "STK1.txt"
                          << "STK1.txt" << true << true;
    // Blanks around a name and its letter case do not make it another file.
    QTest::newRow("case and blanks") << "stk1.TXT"
                                     << " STK1.txt " << true << true;
    // The names are compared as the files they lead to, not as typed: ./STK1.txt and STK1.txt are
    // one file in the chosen folder.
    QTest::newRow("dot folder") << "./STK1.txt"
                                << "STK1.txt" << true << true;
    QTest::newRow("two") << "STK1.txt"
                         << "STK2.txt" << true << false;
    // One name merely beginning with the other is no clash.
    QTest::newRow("longer") << "STK1.txt"
                            << "STK1.txt.txt" << true << false;
    // Only one part is written: its name may be anything.
    QTest::newRow("one part") << "STK1.txt"
                              << "STK1.txt" << false << false;
  }

  void bothPartsNeedTwoFiles() {
    QFETCH(QString, succ);
    QFETCH(QString, fail);
    QFETCH(bool, succChecked);
    QFETCH(bool, refused);
    writeFile(path("STK1.txt"));  // the question about replacing comes after the refusal
    ReturnExportEntry e = entry(dir_.path());
    e.SuccFile = succ;
    e.FailFile = fail;
    e.Succ = succChecked;
    // No answer is queued, so rows that are let through rely on the prompter's default answer to
    // the replace question.
    QCOMPARE(check(e), !refused);
    if (refused) {
      QCOMPARE(prompter_->ShownTexts(),
               QStringList{QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！")});
      QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
      QCOMPARE(focus_, ExportField::FailFile);
    } else {
      QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("是否覆盖已存在的文件？")});
    }
  }

 private:
  bool check(const ReturnExportEntry& e) { return CheckReturnExport(e, info_, *prompter_, focus_); }
  // A complete entry with both parts ticked, so that a slot spoils only the value it is about.
  static ReturnExportEntry entry(const QString& folder) {
    return {folder, QStringLiteral("STK1.txt"), QStringLiteral("STK2.txt"), true, true};
  }
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // The folder as the folder picker leaves it.
  QString folder() const { return dir_.path() + PlatformSeparator(); }
  static void writeFile(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("old");
  }

  QTemporaryDir dir_;
  ReturnExportFileInfo info_;
  ExportField focus_ = ExportField::None;
};

QTEST_MAIN(ReturnExportCheckTest)
#include "return_export_check_test.moc"
