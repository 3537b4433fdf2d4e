/*
 * Checks the rules that turn what a user enters for an import or export into settings. An entry is
 * first classed by direction, extension and folder option, then accepted or refused with an exact
 * message, and at last copied into the settings as far as the command offers each option. Tests
 * that need files on disk build them in a temporary folder of their own, and the order in which
 * they create and remove files decides which refusal is due. The others work on plain text and
 * values.
 */
#include "datafiles/port_file_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datafiles/port_command.h"

namespace ordal {
namespace {

// Returns void because ASSERT_TRUE needs that. A failure leaves only this helper, so the calling
// test is marked failed but goes on.
void WriteFile(const QString& path, const QByteArray& content = "old") {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

class PortFileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The folder as the folder picker leaves it.
  QString Folder() const { return dir.path() + PlatformSeparator(); }

  QTemporaryDir dir;
};

// The third argument picks the overload: a number sets the option and leaves the filter empty, a
// string sets the filter and leaves the option at 0.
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

// Neither direction nor extension is enough alone: ".xls" has rows and columns to choose when
// read, not when written. Letter case of the extension does not matter here. The folder option
// counts for text and DBF in both directions and is ignored for ".xls".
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
  // No refusal means the entry is accepted; otherwise the exact message is expected. When reading,
  // existence is judged before the extension: the folder's path lacks ".txt", yet the answer is
  // that the file does not exist. Blank text is reported as such and not as a wrong extension.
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
  // HeadX.txt is there to show that a name merely beginning with Head does not pass for Head.txt.
  WriteFile(Path("HeadX.txt"));
  WriteFile(Path("Data.txt"));
  EXPECT_EQ(CheckPortEntry(info, Folder()), QStringLiteral("指定的目录下不存在Head.txt文件！"));
  WriteFile(Path("Head.txt"));
  // With Head.txt now present, taking Data.txt away brings out the second message. The head is
  // looked for first, so one missing file is named at a time.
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
    // Only the head exists at this point, in capitals, so the refusal must already have moved on
    // to the data file. In the second round the ".txt" pair still lies in the folder and must not
    // satisfy ".dbf".
    WriteFile(Path(QStringLiteral("HEAD") + QString::fromLatin1(ext).toUpper()));
    EXPECT_EQ(CheckPortEntry(info, Folder()),
              QStringLiteral("指定的目录下不存在Data%1文件！").arg(QLatin1String(ext)));
    WriteFile(Path(QStringLiteral("data") + QLatin1String(ext)));
    EXPECT_EQ(CheckPortEntry(info, Folder()), std::nullopt) << ext;
  }
}

TEST(PortRowColumn, WholeNumbersFromOneToTen) {
  // Blanks around the number are dropped, and both ends of the range, 1 and 10, are allowed. "2.5"
  // is refused and not rounded, and an empty text gives no value, not a default.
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
  // A separator is added when missing and not doubled when present. Blank text stays empty,
  // because adding a separator would turn it into the root folder.
  EXPECT_EQ(CompleteFolderText(" /tmp/out "), "/tmp/out" + sep);
  EXPECT_EQ(CompleteFolderText("/tmp/out" + sep), "/tmp/out" + sep);
  EXPECT_EQ(CompleteFolderText("  "), QString());
  // The extension is appended, not exchanged: "a.dat" becomes "a.dat.txt". "A.TXT" counts as
  // complete in spite of its capitals, unlike in CheckPortEntry, which compares the extension as
  // written. An empty name stays empty and does not become ".txt".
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
// A leading "~" is not expanded, so such a path counts as relative.
TEST(ReturnExportEntries, FullFolderIsAbsolute) {
  EXPECT_TRUE(IsFullFolder("/out/"));
  EXPECT_FALSE(IsFullFolder("out/"));
  EXPECT_FALSE(IsFullFolder("~/out/"));
}
#endif

// An answer sets what its command takes and nothing else.
TEST_F(PortFileInfoTest, SettingsTakeOnlyTheCommandsOptions) {
  PortFileInfo answer;
  answer.FileName = "/x/in.csv";
  answer.ClearData = true;
  answer.Separator = '\t';
  answer.StartRow = 4;
  answer.StartCol = 11;  // out of range: the default stays
  answer.Option = kReturnAll;
  // A command without options takes the file name alone. The separator, row and part entered are
  // ignored, and the defaults of row 2, column 1 and the succeeded part remain.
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
  // The same answer is used again with only the direction changed, which shows that swapping the
  // tab for a comma on a .csv file belongs to importing.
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
  // Both conditions are needed: a command that offers the failed file, and a payroll return. The
  // same command asks for no return files with the other two kinds.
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
  // The succeeded part goes to FileName and the failed part to SecondFileName, each with the
  // folder put in front. A name entered for a part that is not exported is dropped, and the
  // separator is dropped too while the command does not offer it.
  PortSettings settings = SettingsFrom(command, answer);
  EXPECT_EQ(settings.FileName, Folder() + "S.txt");
  EXPECT_TRUE(settings.SecondFileName.isEmpty());
  EXPECT_FALSE(settings.Separator.has_value());
  command.Options.push_back(PortOption::Separator);
  answer.ExportSucc = false;
  answer.ExportFail = true;
  // With the failed part alone its name stays in SecondFileName and does not move up, so an empty
  // FileName means that the succeeded part is not wanted.
  settings = SettingsFrom(command, answer);
  EXPECT_TRUE(settings.FileName.isEmpty());
  EXPECT_EQ(settings.SecondFileName, Folder() + "F.txt");
  EXPECT_EQ(settings.Separator, ';');
}

}  // namespace
}  // namespace ordal
