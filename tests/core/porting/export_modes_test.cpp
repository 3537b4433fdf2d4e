/*
 * Checks what the exports leave on disk: the permission bits of the files they write, and the old
 * content when a write fails. A fixture fills three record tables through the same first three
 * columns and hands them to text, DBF and workbook operators, each created anew for a run and
 * judged by its Status. The second test runs the operators on a file system too small for the
 * output and gets its findings back as one string, which must be empty. The umask belongs to the
 * whole process, so the fixture sets it before a test and restores it afterwards.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "child_process.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "file_state.h"
#include "porting/dbf_format.h"
#include "porting/excel_format.h"
#include "porting/text_format.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using testing::ModeOf;

// Exports carry account numbers and amounts: a new one is its owner's only, whatever the
// umask; one written over an existing file keeps that file's mode.
class ExportModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // With 022 a file created the plain way would end up 0644, so a 0600 seen later can only come
    // from the export itself.
    oldMask = ::umask(022);
    DefineLaiPanTable(data);
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
    for (RecordTable* t : {&data, &succeeded, &failed}) {
      t->Append();
      t->SetAsText(0, ToGbk(QStringLiteral("张三")));
      t->SetAsText(1, "6225001");
      t->SetAsText(2, "12.5");
      if (t == &failed) t->SetAsText(t->FieldIndex("zCprAmt"), "20");
      t->Post();
    }
  }
  void TearDown() override { ::umask(oldMask); }

  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  // TearDown runs even when SetUp stops at its ASSERT, so this needs a value before the real mask
  // is known.
  mode_t oldMask = 022;
  ScriptedProgress progress;
  RecordTable data, succeeded, failed;
};

TEST_F(ExportModesTest, NewIsOwnerOnlyReplacedKeepsItsMode) {
  using Export = std::function<uint8_t(const QStringList&)>;
  const struct {
    const char* what;
    QStringList files;
    Export run;
  } cases[] = {
      {"text",
       {"data.txt"},
       [&](const QStringList& f) {
         TextFormat op;
         op.ProgressDlg = &progress;
         op.FileKind = kPayrollData;
         op.PrimaryTable = &data;
         op.FileName = path(f[0]);
         op.Separator = ',';
         op.Write();
         return op.Status;
       }},
      {"text pair",
       {"STK1.txt", "STK2.txt"},
       [&](const QStringList& f) {
         TextFormat op;
         op.ProgressDlg = &progress;
         op.FileKind = kPayrollReturn;
         op.PrimaryTable = &succeeded;
         op.SecondaryTable = &failed;
         op.FileName = path(f[0]);
         op.SecondFileName = path(f[1]);
         op.Separator = ',';
         op.Write();
         return op.Status;
       }},
      {"DBF pair",
       {"STK1.dbf", "STK2.dbf"},
       [&](const QStringList& f) {
         DbfFormat op;
         op.ProgressDlg = &progress;
         op.FileKind = kPayrollReturn;
         op.PrimaryTable = &succeeded;
         op.SecondaryTable = &failed;
         op.FileName = path(f[0]);
         op.SecondFileName = path(f[1]);
         op.Write();
         return op.Status;
       }},
      {"workbook",
       {"data.xlsx"},
       [&](const QStringList& f) {
         ExcelFormat op;
         op.ProgressDlg = &progress;
         op.FileKind = kPayrollData;
         op.PrimaryTable = &data;
         op.FileName = path(f[0]);
         op.Write();
         return op.Status;
       }},
  };
  // The first run finds no file and must create it 0600. The next two replace it after a chmod;
  // 0640 matters because 0644 is also what a plain create gives under umask 022, so 0644 alone
  // could pass without the mode being kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.run(c.files), kStatusOk) << progress.Status().toStdString();
    for (const QString& f : c.files) EXPECT_EQ(ModeOf(path(f)), mode_t(0600)) << f.toStdString();
    for (const mode_t mode : {mode_t(0644), mode_t(0640)}) {
      for (const QString& f : c.files) ::chmod(QFile::encodeName(path(f)).constData(), mode);
      ASSERT_EQ(c.run(c.files), kStatusOk);
      for (const QString& f : c.files) EXPECT_EQ(ModeOf(path(f)), mode) << f.toStdString();
    }
  }
  // Nothing beside the exports themselves.
  QStringList names =
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  // The sort is case-sensitive, so capitals come before small letters: STK1 before data.
  names.sort();
  EXPECT_EQ(names.join(' '), "STK1.dbf STK1.txt STK2.dbf STK2.txt data.txt data.xlsx");
}

// On a full disk every export fails naming the cause and leaves the old file.
TEST_F(ExportModesTest, FullDiskNamesTheCauseAndKeepsTheOldFile) {
  // Names and accounts alone take at least 17 bytes a record, 4 + 1 and 11 + 1, which makes over
  // 51,000 bytes for 3000 records against a file system of 32,768.
  for (int i = 0; i < 3000; ++i) {
    data.Append();
    data.SetAsText(0, ToGbk(QStringLiteral("李四%1").arg(i)));
    data.SetAsText(1, "62250010000" + QByteArray::number(i));
    data.SetAsText(2, "99.5");
    data.Post();
  }
  const QString small = path("small");
  ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
  const auto report = testing::RunInChild(
      [&] { return testing::MountSmallFileSystem(QFile::encodeName(small).toStdString(), 32768); },
      [&]() -> std::string {
        // Findings are gathered as text rather than with EXPECT, since this runs in the child and
        // the returned string is what the parent judges.
        std::string failures;
        const struct {
          const char* name;
          std::function<FileFormat*()> make;
        } exports[] = {{"t.txt",
                        [&] {
                          auto* op = new TextFormat;
                          op->Separator = ',';
                          return op;
                        }},
                       {"t.dbf", [] { return new DbfFormat; }},
                       {"t.xlsx", [] { return new ExcelFormat; }}};
        for (const auto& e : exports) {
          const QString target = small + QLatin1Char('/') + QLatin1String(e.name);
          {
            // The inner scope closes the file, so its three bytes are written out before the
            // export runs.
            QFile old(target);
            if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3) return "no old file";
          }
          // make returns a plain pointer; this unique_ptr takes ownership and frees the operator
          // at the end of the round.
          std::unique_ptr<FileFormat> op(e.make());
          op->FileKind = kPayrollData;
          op->PrimaryTable = &data;
          op->FileName = target;
          op->Write();
          const QString expected = QStringLiteral("无法写入文件 %1: 磁盘空间不足（%2）")
                                       .arg(target, qt_error_string(ENOSPC));
          if (op->Status != kStatusFailed || !op->FailMessage.startsWith(expected))
            failures += std::string(e.name) + ": " + op->FailMessage.toStdString() + "; ";
          QFile old(target);
          if (!old.open(QIODevice::ReadOnly) || old.readAll() != "old")
            failures += std::string(e.name) + " changed; ";
        }
        // Three entries are the three old files; a fourth would be something a failed export left
        // behind.
        const QStringList left =
            QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left.size() != 3) failures += "left " + left.join(' ').toStdString();
        return failures;
      });
  if (!report) GTEST_SKIP() << "this system lets the test mount no file system of its own";
  EXPECT_EQ(*report, "");
}

}  // namespace
}  // namespace ordal
