// --version and --help of ordal-cli: readable Chinese, one help per command, no side effects.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
  // A run that has not ended normally keeps -1, a value no test here expects.
  int exitCode = -1;
  QString out, err;
};

// Runs the program with these arguments alone and waits up to 30 seconds. EXPECT is used because
// ASSERT cannot return from a function that yields a value.
CliRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ORDAL_CLI_PATH), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  // QProcess::exitCode() means nothing after a crash, so a crash is turned into -1 and cannot pass
  // for success.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

const char* const kCommands[] = {"registry", "info",   "dump",  "convert",
                                 "reorder",  "import", "export"};

TEST(HelpCli, VersionNamesTheProgramAndItsVersion) {
  const CliRun r = cli({QStringLiteral("--version")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("ordal-cli（代发代扣命令行工具）")))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral(ORDAL_VERSION_FOR_TESTS)));
  EXPECT_TRUE(r.err.isEmpty());
}

TEST(HelpCli, UsageListsEveryCommandInChineseWithin80Columns) {
  const CliRun r = cli({QStringLiteral("--help")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法: ordal-cli")));
  // The line break, two spaces and trailing space ask for an entry of its own; a command merely
  // mentioned in a sentence does not count.
  for (const char* command : kCommands)
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
  for (const QString& heading :
       {QStringLiteral("命令:"), QStringLiteral("选项:"), QStringLiteral("退出码:")})
    EXPECT_TRUE(r.out.contains(QLatin1Char('\n') + heading + QLatin1Char('\n')));
  // A Chinese character takes two columns of the terminal.
  for (const QString& line : r.out.split(QLatin1Char('\n'))) {
    int columns = 0;
    // Characters from 0x1100 up count double, so a line of 40 Chinese characters measures exactly
    // 80 and just passes.
    for (const QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
    EXPECT_LE(columns, 80) << line.toStdString();
  }
  EXPECT_EQ(cli({QStringLiteral("-h")}).out, r.out);
}

TEST(HelpCli, EachCommandHasItsOwnHelpWhereverTheOptionStands) {
  QTemporaryDir dir;
  for (const char* command : kCommands) {
    const QString word = QLatin1String(command);
    const CliRun r = cli({word, QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法: ordal-cli ") + word)) << command;
    // Other arguments around it do nothing: the help is all that happens.
    const CliRun later = cli({QStringLiteral("--config-dir"), dir.path(), word,
                              dir.filePath(QStringLiteral("x.agf")), QStringLiteral("-h")});
    // Here -h comes last, after a data file that was never created, and the output must still
    // equal that of "command --help".
    EXPECT_EQ(later.exitCode, 0) << command;
    EXPECT_EQ(later.out, r.out) << command;
  }
  // The folder served as configuration folder for every command above, so a settings file or data
  // file written on the way would show here.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(HelpCli, WrongUsageShowsTheCommandsOwnHelp) {
  const CliRun r = cli({QStringLiteral("dump")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("用法: ordal-cli dump 文件")));
  // Only the help of dump may appear; a line about import would mean the general usage was
  // printed.
  EXPECT_FALSE(r.err.contains(QStringLiteral("ordal-cli import")));
  // Asking for help does not rescue an unknown command: it is an error with exit code 2.
  const CliRun unknown = cli({QStringLiteral("frob"), QStringLiteral("--help")});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("未知的命令: frob")));
  const CliRun option = cli({QStringLiteral("--frob")});
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_TRUE(option.err.startsWith(QStringLiteral("未知的选项: --frob")));
}

}  // namespace
