#include "datafiles/port_file_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datafiles/port_command.h"
#include "feedback/scripted_prompter.h"

namespace ordal {
namespace {

void WriteFile(const QString& path, const QByteArray& content = "old") {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

class PortFileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetPrompter(&prompter);
  }
  void TearDown() override { SetPrompter(nullptr); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The folder as the folder picker leaves it.
  QString Folder() const { return dir.path() + PlatformSeparator(); }

  QTemporaryDir dir;
  ScriptedPrompter prompter;
};

PortFileInfo Info(int forRead, const QString& ext, int option = 0) {
  PortFileInfo info;
  info.ForRead = forRead;
  info.DefaultExt = ext;
  info.Option = option;
  return info;
}

PortFileInfo Info(int forRead, const QString& ext, const QString& filter) {
  PortFileInfo info = Info(forRead, ext);
  info.Filter = filter;
  return info;
}

TEST(PortModes, FollowReadingAndExtension) {
  EXPECT_TRUE(IsRowColumnMode(Info(1, ".xls")));
  EXPECT_TRUE(IsRowColumnMode(Info(1, ".XLSX")));
  EXPECT_FALSE(IsRowColumnMode(Info(0, ".xls")));
  EXPECT_FALSE(IsRowColumnMode(Info(1, ".txt")));
  EXPECT_TRUE(IsReturnPartMode(Info(1, ".agh")));
  EXPECT_FALSE(IsReturnPartMode(Info(0, ".agh")));
  EXPECT_FALSE(IsReturnPartMode(Info(1, ".bth")));
  EXPECT_TRUE(IsFolderPickMode(Info(1, ".txt", kPortFolderMode)));
  EXPECT_TRUE(IsFolderPickMode(Info(0, ".dbf", kPortFolderMode)));
  EXPECT_FALSE(IsFolderPickMode(Info(1, ".xls", kPortFolderMode)));
  EXPECT_FALSE(IsFolderPickMode(Info(1, ".txt")));
}

TEST_F(PortFileInfoTest, AcceptCheckOfFiles) {
  WriteFile(Path("book.xlsx"));
  WriteFile(Path("in.txt"));
  WriteFile(Path("in.csv"));
  const QString missing = Path("missing.txt");
  const QString textFilter = QStringLiteral("文本文件(*.txt;*.csv)|*.txt;*.csv");
  struct Case {
    PortFileInfo info;
    QString text;
    std::optional<QString> refusal;
  } cases[] = {
      {Info(0, ".txt"), Path("data.txt"), std::nullopt},
      {Info(0, ".txt"), Path("data.csv"), QStringLiteral("文件扩展名应该为: .txt！")},
      // Compared exactly as written.
      {Info(0, ".txt"), Path("DATA.TXT"), QStringLiteral("文件扩展名应该为: .txt！")},
      {Info(0, ".txt"), Path("data"), QStringLiteral("文件扩展名应该为: .txt！")},
      {Info(1, ".xls"), Path("book.xlsx"), std::nullopt},
      // Another extension of the filter passes as well; one it does not offer never does.
      {Info(1, ".txt", textFilter), Path("in.csv"), std::nullopt},
      {Info(1, ".txt", textFilter), Path("in.txt"), std::nullopt},
      {Info(1, ".txt", QStringLiteral("文本文件(*.txt)|*.txt")), Path("in.csv"),
       QStringLiteral("文件扩展名应该为: .txt！")},
      {Info(1, ".txt", textFilter), Path("book.xlsx"), QStringLiteral("文件扩展名应该为: .txt！")},
      {Info(1, ".txt"), "  " + Path("in.txt") + " ", std::nullopt},
      {Info(1, ".txt"), missing, QStringLiteral("文件 %1 不存在！").arg(missing)},
      {Info(0, ".txt"), QStringLiteral(" \t "), QStringLiteral("请输入文件！")},
      // A folder is not a file to read.
      {Info(1, ".txt"), dir.path(), QStringLiteral("文件 %1 不存在！").arg(dir.path())},
      // Folder mode outside text and DBF wants an existing file.
      {Info(0, ".xls", kPortFolderMode), Path("new.xls"),
       QStringLiteral("文件 %1 不存在！").arg(Path("new.xls"))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPortEntry(c.info, c.text), c.refusal) << c.text.toStdString();
  }
}

TEST_F(PortFileInfoTest, FolderModeWantsHeadAndDataFiles) {
  const PortFileInfo info = Info(1, ".txt", kPortFolderMode);
  EXPECT_EQ(CheckPortEntry(info, Folder() + "nowhere" + PlatformSeparator()),
            QStringLiteral("指定的目录不存在！"));
  WriteFile(Path("HeadX.txt"));
  WriteFile(Path("Data.txt"));
  EXPECT_EQ(CheckPortEntry(info, Folder()), QStringLiteral("指定的目录下不存在Head.txt文件！"));
  WriteFile(Path("Head.txt"));
  QFile::remove(Path("Data.txt"));
  EXPECT_EQ(CheckPortEntry(info, Folder()), QStringLiteral("指定的目录下不存在Data.txt文件！"));
  WriteFile(Path("Data.txt"));
  EXPECT_EQ(CheckPortEntry(info, Folder()), std::nullopt);
  // The text stands as typed: without its separator the pair is looked for beside the folder.
  EXPECT_EQ(CheckPortEntry(info, dir.path()), QStringLiteral("指定的目录下不存在Head.txt文件！"));
}

TEST_F(PortFileInfoTest, FolderModeFindsThePairInAnyLetterCase) {
  // As the readers find them: a pair copied from a case-blind system.
  for (const char* ext : {".txt", ".dbf"}) {
    const PortFileInfo info = Info(1, QLatin1String(ext), kPortFolderMode);
    WriteFile(Path(QStringLiteral("HEAD") + QString::fromLatin1(ext).toUpper()));
    EXPECT_EQ(CheckPortEntry(info, Folder()),
              QStringLiteral("指定的目录下不存在Data%1文件！").arg(QLatin1String(ext)));
    WriteFile(Path(QStringLiteral("data") + QLatin1String(ext)));
    EXPECT_EQ(CheckPortEntry(info, Folder()), std::nullopt) << ext;
  }
}

TEST(PortRowColumn, WholeNumbersFromOneToTen) {
  const struct {
    const char* text;
    std::optional<uint8_t> value;
  } cases[] = {{"1", 1},
               {"10", 10},
               {" 2 ", 2},
               {"0", std::nullopt},
               {"11", std::nullopt},
               {"-1", std::nullopt},
               {"2.5", std::nullopt},
               {"a", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(RowColumnValue(QString::fromLatin1(c.text)), c.value);
}

TEST(ReturnExportEntries, FolderAndFileNamesCompletedOnLeaving) {
  const QString sep = PlatformSeparator();
  EXPECT_EQ(CompleteFolderText(" /tmp/out "), "/tmp/out" + sep);
  EXPECT_EQ(CompleteFolderText("/tmp/out" + sep), "/tmp/out" + sep);
  EXPECT_EQ(CompleteFolderText("  "), QString());
  const struct {
    const char* text;
    const char* name;
  } names[] = {
      {"a.txt", "a.txt"}, {"a.dat", "a.dat.txt"}, {"a", "a.txt"}, {" A.TXT ", "A.TXT"}, {"", ""}};
  for (const auto& c : names) {
    EXPECT_EQ(CompleteExportFileName(QString::fromLatin1(c.text), ".txt"),
              QString::fromLatin1(c.name));
  }
}

#ifndef Q_OS_WIN
TEST(ReturnExportEntries, FullFolderIsAbsolute) {
  EXPECT_TRUE(IsFullFolder("/out/"));
  EXPECT_FALSE(IsFullFolder("out/"));
  EXPECT_FALSE(IsFullFolder("~/out/"));
}
#endif

class ReturnExportCheckTest : public PortFileInfoTest {
 protected:
  bool Check(const ReturnExportEntry& entry) {
    return CheckReturnExport(entry, info, prompter, focus);
  }
  ReturnExportEntry Entry(const QString& folder) const {
    return {folder, QStringLiteral("STK1.txt"), QStringLiteral("STK2.txt"), true, true};
  }
  void SetUp() override {
    PortFileInfoTest::SetUp();
    info.Extension = ".txt";
  }
  ReturnExportFileInfo info;
  ExportField focus = ExportField::None;
};

TEST_F(ReturnExportCheckTest, FolderRefusals) {
  EXPECT_FALSE(Check(Entry("  ")));
  EXPECT_FALSE(Check(Entry("out")));
  info.FolderMode = kPortFolderMode;
  info.Extension = ".dbf";
  EXPECT_FALSE(Check(Entry(dir.path())));
  EXPECT_EQ(focus, ExportField::Folder);
  EXPECT_EQ(prompter.ShownTexts(), QStringList({"请输入目录！", "请输入完整的目录！",
                                                "指定的目录下不存在Quelm.dbf文件！"}));
  for (const auto& shown : prompter.ShownMessages()) EXPECT_EQ(shown.kind, MsgKind::Error);
  prompter.Clear();
  WriteFile(Path("Quelm.dbf"));
  EXPECT_TRUE(Check(Entry(dir.path())));
  EXPECT_TRUE(prompter.ShownTexts().isEmpty());
}

TEST_F(ReturnExportCheckTest, SourceTableFoundInAnyLetterCase) {
  info.FolderMode = kPortFolderMode;
  info.Extension = ".dbf";
  for (const char* name : {"quelm.dbf", "QUELM.DBF"}) {
    WriteFile(Path(QString::fromLatin1(name)));
    EXPECT_TRUE(Check(Entry(dir.path()))) << name;
    EXPECT_TRUE(prompter.ShownTexts().isEmpty()) << name;
    QFile::remove(Path(QString::fromLatin1(name)));
  }
}

TEST_F(ReturnExportCheckTest, MissingFolderCreatedOnlyWhenAgreed) {
  const QString folder = Folder() + "a" + PlatformSeparator() + "b" + PlatformSeparator();
  prompter.QueueAnswer(MsgResult::No);
  EXPECT_FALSE(Check(Entry(folder)));
  EXPECT_EQ(focus, ExportField::Folder);
  EXPECT_FALSE(QFileInfo(folder).exists());
  prompter.QueueAnswer(MsgResult::Yes);
  EXPECT_TRUE(Check(Entry(folder)));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  const QString question = QStringLiteral("目录 \"%1\" 不存在，要创建吗？").arg(folder);
  EXPECT_EQ(prompter.ShownTexts(), QStringList({question, question}));

  prompter.Clear();
  WriteFile(Path("plain"));
  const QString underFile = Path("plain") + PlatformSeparator() + "x" + PlatformSeparator();
  prompter.QueueAnswer(MsgResult::Yes);
  EXPECT_FALSE(Check(Entry(underFile)));
  EXPECT_EQ(prompter.ShownTexts().last(), QStringLiteral("无法创建目录 \"%1\" ！").arg(underFile));
}

TEST_F(ReturnExportCheckTest, FileNamesAndOverwriteQuestion) {
  ReturnExportEntry entry = Entry(dir.path());
  entry.SuccFile = " ";
  EXPECT_FALSE(Check(entry));
  EXPECT_EQ(focus, ExportField::SuccFile);
  entry.Succ = false;
  entry.FailFile.clear();
  EXPECT_FALSE(Check(entry));
  EXPECT_EQ(focus, ExportField::FailFile);
  entry.Fail = false;
  EXPECT_FALSE(Check(entry));
  EXPECT_EQ(prompter.ShownTexts(), QStringList({"请输入成功记录文件名！", "请输入失败文件名！",
                                                "请选择导出成功/失败文件！"}));

  prompter.Clear();
  WriteFile(Path("STK2.txt"));
  entry = Entry(dir.path());
  prompter.QueueAnswer(MsgResult::No);
  EXPECT_FALSE(Check(entry));
  EXPECT_EQ(focus, ExportField::None);
  prompter.QueueAnswer(MsgResult::Yes);
  EXPECT_TRUE(Check(entry));
  EXPECT_EQ(prompter.ShownTexts(),
            QStringList({"是否覆盖已存在的文件？", "是否覆盖已存在的文件？"}));
  // The unchecked file's name does not count.
  prompter.Clear();
  entry.Fail = false;
  EXPECT_TRUE(Check(entry));
  EXPECT_TRUE(prompter.ShownTexts().isEmpty());
}

TEST_F(ReturnExportCheckTest, BothPartsNeedTwoFiles) {
  const struct {
    const char* succ;
    const char* fail;
    bool succChecked;
    bool refused;
  } cases[] = {{"STK1.txt", "STK1.txt", true, true},
               {"stk1.TXT", " STK1.txt ", true, true},
               {"./STK1.txt", "STK1.txt", true, true},
               {"STK1.txt", "STK2.txt", true, false},
               {"STK1.txt", "STK1.txt.txt", true, false},
               // Only one part is written: its name may be anything.
               {"STK1.txt", "STK1.txt", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.succ) + " / " + c.fail);
    prompter.Clear();
    WriteFile(Path("STK1.txt"));  // the question about replacing comes after the refusal
    ReturnExportEntry entry = Entry(dir.path());
    entry.SuccFile = QString::fromLatin1(c.succ);
    entry.FailFile = QString::fromLatin1(c.fail);
    entry.Succ = c.succChecked;
    EXPECT_EQ(Check(entry), !c.refused);
    if (c.refused) {
      EXPECT_EQ(prompter.ShownTexts(),
                QStringList{QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！")});
      EXPECT_EQ(prompter.ShownMessages()[0].kind, MsgKind::Error);
      EXPECT_EQ(focus, ExportField::FailFile);
    } else {
      EXPECT_EQ(prompter.ShownTexts(), QStringList{QStringLiteral("是否覆盖已存在的文件？")});
    }
  }
}

// An answer sets what its command takes and nothing else.
TEST_F(PortFileInfoTest, SettingsTakeOnlyTheCommandsOptions) {
  PortFileInfo answer;
  answer.FileName = "/x/in.csv";
  answer.ClearData = true;
  answer.Separator = '\t';
  answer.StartRow = 4;
  answer.StartCol = 11;  // out of range: the default stays
  answer.Option = kReturnAll;
  PortCommand bare;
  const PortSettings none = SettingsFrom(bare, answer);
  EXPECT_EQ(none.FileName, "/x/in.csv");
  EXPECT_FALSE(none.ClearExisting);
  EXPECT_FALSE(none.Separator.has_value());
  EXPECT_EQ(none.StartRow, 2);
  EXPECT_EQ(none.StartColumn, 1);
  EXPECT_EQ(none.ReturnPart, kReturnSucceeded);

  PortCommand all;
  all.Options = {PortOption::ClearExisting, PortOption::Separator, PortOption::StartRow,
                 PortOption::StartColumn, PortOption::ReturnPart};
  const PortSettings taken = SettingsFrom(all, answer);
  EXPECT_TRUE(taken.ClearExisting);
  EXPECT_EQ(taken.Separator, ',');  // the tab on a .csv import: the comma
  EXPECT_EQ(taken.StartRow, 4);
  EXPECT_EQ(taken.StartColumn, 1);
  EXPECT_EQ(taken.ReturnPart, kReturnAll);
  all.Direction = PortDirection::Export;
  EXPECT_EQ(SettingsFrom(all, answer).Separator, '\t');  // written as chosen

  // The folder mode comes from the command.
  EXPECT_EQ(PortFileInfoFor(bare).Option, 0);
  bare.FolderMode = true;
  EXPECT_EQ(PortFileInfoFor(bare).Option, kPortFolderMode);
}

TEST_F(PortFileInfoTest, ReturnExportAnswerNamesTheChosenParts) {
  PortCommand command;
  command.Direction = PortDirection::Export;
  command.Options = {PortOption::FailedFile};
  EXPECT_TRUE(AsksForReturnFiles(command, kPayrollReturn));
  EXPECT_FALSE(AsksForReturnFiles(command, kPayrollData));
  EXPECT_FALSE(AsksForReturnFiles(command, kBatchReturn));
  ReturnExportFileInfo answer = ReturnExportFileInfoFor(command, true, false);
  EXPECT_TRUE(answer.ExportSucc);
  EXPECT_FALSE(answer.ExportFail);
  answer.Folder = Folder();
  answer.SuccFileName = "S.txt";
  answer.FailFileName = "F.txt";
  answer.Separator = ';';
  PortSettings settings = SettingsFrom(command, answer);
  EXPECT_EQ(settings.FileName, Folder() + "S.txt");
  EXPECT_TRUE(settings.SecondFileName.isEmpty());
  EXPECT_FALSE(settings.Separator.has_value());
  command.Options.push_back(PortOption::Separator);
  answer.ExportSucc = false;
  answer.ExportFail = true;
  settings = SettingsFrom(command, answer);
  EXPECT_TRUE(settings.FileName.isEmpty());
  EXPECT_EQ(settings.SecondFileName, Folder() + "F.txt");
  EXPECT_EQ(settings.Separator, ';');
}

}  // namespace
}  // namespace ordal
