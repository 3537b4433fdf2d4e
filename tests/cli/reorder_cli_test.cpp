/*
 * Starts the real command-line program with its reorder command and checks its exit code, its two
 * output streams and the file it writes. Tests go through cli(), which puts the fixture's
 * configuration folder in front of their arguments; that temporary folder also receives the
 * output. The success case reads the new file back through StandardFormat, while the failing ones
 * expect exit code 1 for bad input and 2 for a wrong number of arguments.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// Literals here are UTF-8 but table cells hold GBK bytes, so names are converted before they are
// stored or compared.
QByteArray gbk(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

struct Result {
  int exitCode = -1;
  QString out, err;
};

class ReorderCliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  Result cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORDAL_CLI_PATH),
            QStringList{QStringLiteral("--config-dir"), dir.path()} + args);
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. After a minute's timeout the test is marked failed but still goes on to read the
    // result.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

  // Sets two fields per record and leaves the others as Append made them. A failed ASSERT in here
  // ends this helper alone, so the calling test still runs on.
  void writeData(const QString& file,
                 const std::vector<std::pair<QByteArray, QByteArray>>& people) {
    RecordTable t;
    DefineBatchLaiPanTable(t);
    for (const auto& [name, certificate] : people) {
      t.Append();
      t.SetAsText(t.FieldIndex("XCLTNAM"), name);
      t.SetAsText(t.FieldIndex("XCTFIDC"), certificate);
      t.Post();
    }
    StandardFormat w;
    w.FileName = file;
    w.FileKind = kBatchData;
    w.PrimaryTable = &t;
    w.Write();
    ASSERT_EQ(w.Status, kStatusOk);
  }

  // The test writes its inputs with the same configuration the program gets.
  ConfigFolder dir;
};

TEST_F(ReorderCliTest, ReordersOlderXmlFiles) {
  const QString out = path("new.bth");
  const Result r =
      cli({QStringLiteral("reorder"), QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch.btk"),
           QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("处理完毕\n"));
  EXPECT_TRUE(r.err.isEmpty());

  RecordTable s, f;
  DefineBatchHuiPanTable(s, true);
  DefineBatchHuiPanTable(f, false);
  StandardFormat rd;
  rd.FileName = out;
  rd.FileKind = kBatchReturn;
  rd.PrimaryTable = &s;
  rd.SecondaryTable = &f;
  rd.Read();
  ASSERT_EQ(rd.Status, kStatusOk) << rd.FailMessage.toStdString();
  ASSERT_EQ(s.RecordCount(), 1);
  ASSERT_EQ(f.RecordCount(), 1);
  EXPECT_EQ(s.TextAt(0, s.FieldIndex("zCltNam")), gbk("周镕"));
  EXPECT_EQ(f.TextAt(0, f.FieldIndex("zCltNam")), gbk("约翰.史密斯"));
  EXPECT_EQ(rd.HeaderValues().Value("OpnDat"), "39887");
  EXPECT_EQ(rd.HeaderValues().Value("BthNbr"), "B0001");
}

TEST_F(ReorderCliTest, MissingCounterpartFails) {
  const QString data = path("data.btk");
  // 王五 with 330 has no partner in the return file, and that single gap must fail the whole command
  // without creating an output file.
  writeData(data, {{gbk("周镕"), "44030119900202222X"}, {gbk("王五"), "330"}});
  const QString out = path("new.bth");
  const Result r = cli({QStringLiteral("reorder"), data,
                        QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), out});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, QStringLiteral("回盘文件中没有找到：王五 330\n"));
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ReorderCliTest, UnreadableInputFails) {
  const QString missing = path("none.btk");
  const Result r =
      cli({QStringLiteral("reorder"), missing,
           QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), path("new.bth")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(r.err.trimmed().isEmpty());
  EXPECT_FALSE(QFile::exists(path("new.bth")));

  // A single space still counts as an argument, so this gets past the usage check and ends with 1,
  // not 2.
  const Result blank = cli(
      {QStringLiteral("reorder"), QStringLiteral(" "), QStringLiteral("r.bth"), path("new.bth")});
  EXPECT_EQ(blank.exitCode, 1);
  EXPECT_EQ(blank.err, QStringLiteral("请录入来盘文件.\n"));
}

TEST_F(ReorderCliTest, Usage) {
  // The command wants exactly three paths; these lists give it none, two and four.
  for (const QStringList& args :
       {QStringList{QStringLiteral("reorder")},
        QStringList{QStringLiteral("reorder"), QStringLiteral("a.btk"), QStringLiteral("b.bth")},
        QStringList{QStringLiteral("reorder"), QStringLiteral("a"), QStringLiteral("b"),
                    QStringLiteral("c"), QStringLiteral("d")}}) {
    const Result r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ordal-cli reorder 数据.btk 返回.bth 新返回.bth")));
  }
}

}  // namespace
}  // namespace ordal
