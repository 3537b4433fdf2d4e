// ordal-cli's --format words are the registry's formats, and a word it does not know is
// refused in the clerk's language with the words it does.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "config_folder.h"
#include "porting/format_registry.h"

namespace ordal {
namespace {

class FormatCliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  cli_test::CliResult cli(const QStringList& args) { return cli_test::RunCli(dir.path(), args); }
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  ConfigFolder dir{"ordal.ini", "Param.ini"};
};

TEST_F(FormatCliTest, AnUnknownFormatIsRefusedWithTheKnownOnes) {
  const QString payroll = QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/payroll.agf");
  const struct {
    QStringList args;
    PortDirection direction;
  } cases[] = {
      {{"import", path("a.txt"), "--kind", "payroll", "-o", path("a.agf"), "--format", "word"},
       PortDirection::Import},
      // The program's own formats are opened and saved, not imported or exported.
      {{"import", path("a.txt"), "--kind", "payroll", "-o", path("a.agf"), "--format", "standard"},
       PortDirection::Import},
      {{"export", payroll, "-o", path("p.txt"), "--format", "word"}, PortDirection::Export},
      // An import-only format has no export.
      {{"export", payroll, "-o", path("p.agh"), "--format", "return"}, PortDirection::Export},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const cli_test::CliResult r = cli(c.args);
    EXPECT_EQ(r.exitCode, 2);
    const QString word = c.args.last();
    EXPECT_TRUE(r.err.contains(FormatRegistry::UnknownFormatMessage(word, c.direction)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("未知的格式 %1，").arg(word))) << r.err.toStdString();
    for (const QString& known : FormatRegistry::ShortNames(c.direction))
      EXPECT_TRUE(r.err.contains(known)) << known.toStdString();
    EXPECT_FALSE(QFile::exists(path("a.agf")));
    EXPECT_FALSE(QFile::exists(path("p.txt")));
  }
}

// Every word the registry lists for an export reaches its format: none is "unknown".
TEST_F(FormatCliTest, EveryRegisteredExportFormatIsTaken) {
  const QString payroll = QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/payroll.agf");
  for (const QString& word : FormatRegistry::ShortNames(PortDirection::Export)) {
    SCOPED_TRACE(word.toStdString());
    const cli_test::CliResult r = cli({"export", payroll, "-o", path("p.out"), "--format", word});
    EXPECT_FALSE(r.err.contains(QStringLiteral("未知的格式"))) << r.err.toStdString();
  }
  for (const QString& word : FormatRegistry::ShortNames(PortDirection::Import)) {
    SCOPED_TRACE(word.toStdString());
    const cli_test::CliResult r =
        cli({"import", path("none"), "--kind", "payroll", "-o", path("a.agf"), "--format", word});
    EXPECT_FALSE(r.err.contains(QStringLiteral("未知的格式"))) << r.err.toStdString();
    EXPECT_NE(r.exitCode, 0);
  }
}

}  // namespace
}  // namespace ordal
