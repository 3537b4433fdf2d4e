#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "porting/dbf_file.h"
#include "porting/excel_file.h"
#include "porting/text_file.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "ui/progress.h"
#include "ui/prompter.h"
#include "ui/scripted_progress.h"
#include "ui/scripted_prompter.h"

namespace ordal {
namespace {

mode_t modeOf(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Exports carry account numbers and amounts: a new one is its owner's only, whatever the
// umask; one written over an existing file keeps that file's mode.
class ExportModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldMask = ::umask(022);
    SetProgressDialog(&progress);
    SetPrompter(&prompter);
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
  void TearDown() override {
    ::umask(oldMask);
    SetProgressDialog(nullptr);
    SetPrompter(nullptr);
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  mode_t oldMask = 022;
  ScriptedProgress progress;
  ScriptedPrompter prompter;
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
         TTextFileOpr op;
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
         TTextFileOpr op;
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
         TDBFFileOpr op;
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
         TExcelFileOpr op;
         op.FileKind = kPayrollData;
         op.PrimaryTable = &data;
         op.FileName = path(f[0]);
         prompter.QueueAnswer(MsgResult::No);  // not opened afterwards
         op.Write();
         return op.Status;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.run(c.files), kStatusOk) << progress.Status().toStdString();
    for (const QString& f : c.files) EXPECT_EQ(modeOf(path(f)), mode_t(0600)) << f.toStdString();
    for (const mode_t mode : {mode_t(0644), mode_t(0640)}) {
      for (const QString& f : c.files) ::chmod(QFile::encodeName(path(f)).constData(), mode);
      ASSERT_EQ(c.run(c.files), kStatusOk);
      for (const QString& f : c.files) EXPECT_EQ(modeOf(path(f)), mode) << f.toStdString();
    }
  }
  // Nothing beside the exports themselves.
  QStringList names =
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  names.sort();
  EXPECT_EQ(names.join(' '), "STK1.dbf STK1.txt STK2.dbf STK2.txt data.txt data.xlsx");
}

}  // namespace
}  // namespace ordal
