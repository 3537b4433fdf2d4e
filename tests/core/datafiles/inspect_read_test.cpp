// Reading a data file only to learn what it holds: the runs handed over are, end to end, the
// records an open keeps, their totals are the open's, the tables end empty, and a file the
// open refuses is refused the same.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

#include "config/app_paths.h"
#include "config/settings.h"
#include "crypto/md5.h"
#include "datafiles/document_totals.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// Literals here are UTF-8, while the tables hold GBK bytes, so Chinese text passes through this
// before it is set or compared.
QByteArray g(const char* s) { return ToGbk(QString::fromUtf8(s)); }

using Rows = QList<QList<QByteArray>>;

// Adds to what is already there instead of replacing it, so runs handed over one after another
// join into one list in record order. A null is stored as "<null>", which keeps a null and an
// empty text apart when two reads are compared.
void appendRows(const RecordTable& table, Rows& rows) {
  for (int r = 0; r < table.RecordCount(); ++r) {
    QList<QByteArray> row;
    for (int f = 0; f < table.FieldCount(); ++f)
      row.append(table.IsNullAt(r, f) ? QByteArray("<null>") : table.TextAt(r, f));
    rows.append(row);
  }
}

// What one read gave, copied out of the tables so that it outlives them. Index 0 stands for the
// primary table and 1 for the secondary; a kind with one table leaves index 1 empty.
struct Read {
  int status = 0;
  QString message;
  std::array<Rows, 2> rows;
  std::array<int, 2> runs{0, 0};
  DocumentTotals totals;
  // Starts true because each table's result is ANDed into it. It is worked out only for an
  // inspecting read and keeps true otherwise.
  bool emptyAfter = true;
};

// Reads the file in one of two ways and gathers the same facts from each. An inspecting read
// collects rows and totals inside the callback, while an open collects them from the filled tables
// afterwards, so the two results can be compared directly.
Read read(const QString& file, FileKind kind, bool inspect) {
  std::array<RecordTable, 2> tables;
  const int count = TableCountOf(kind);
  for (int t = 0; t < count; ++t) DefineTableForKind(tables[size_t(t)], kind, t == 0);
  StandardFormat op;
  op.FileName = file;
  op.FileKind = kind;
  op.PrimaryTable = &tables[0];
  op.SecondaryTable = count > 1 ? &tables[1] : nullptr;
  Read out;
  if (inspect) {
    // Captures out by reference, which holds because op.Read() runs and ends within this function.
    // The rows are copied during the call, since the tables are expected to be empty once the read
    // is over.
    op.Inspect = [&out](int table, const RecordTable& run) {
      ++out.runs[size_t(table)];
      appendRows(run, out.rows[size_t(table)]);
      out.totals.Add(run);
    };
  }
  op.Read();
  out.status = op.Status;
  out.message = op.FailMessage;
  for (int t = 0; t < count; ++t) {
    if (inspect) {
      out.emptyAfter = out.emptyAfter && tables[size_t(t)].RecordCount() == 0;
    } else {
      appendRows(tables[size_t(t)], out.rows[size_t(t)]);
      out.totals.Add(tables[size_t(t)]);
    }
  }
  return out;
}

class InspectReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Points the configuration at the test's own folder, so that the settings used are those of
    // the copied ini and not those of the machine.
    AppPaths::SetConfigDirOverride(dir.path());
    Settings::Reset();
    ASSERT_TRUE(QFile::copy(ORDAL_SOURCE_DIR "/data/ordal.ini", dir.filePath("ordal.ini")));
  }
  void TearDown() override {
    // The folder is deleted together with the fixture, so the override naming it has to be
    // replaced here, before other tests in the process run.
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

  // Returns the path even when the write failed, since EXPECT_EQ lets the function go on; the
  // failure is then reported here with its message. A kind with a single table gets nullptr as
  // second.
  QString write(const char* name, FileKind kind, RecordTable* first, RecordTable* second) {
    StandardFormat w;
    w.ProgressDlg = &progress;
    w.FileName = dir.filePath(QLatin1String(name));
    w.FileKind = kind;
    w.PrimaryTable = first;
    w.SecondaryTable = second;
    w.HeaderValues().AddLine("CnvNbr=0755009");
    w.Write();
    EXPECT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
    return w.FileName;
  }

  // A payroll return of many runs whose failed page holds paid and asked amounts, some paid
  // in part and some written the older way (the asked amount in the paid field).
  QString returnFile() {
    RecordTable s, f;
    DefineHuiPanTable(s, true);
    DefineHuiPanTable(f, false);
    for (int i = 0; i < 20000; ++i) {
      s.Append();
      s.SetAsText(0, g("甲") + QByteArray::number(i));
      s.SetAsText(1, "1001" + QByteArray::number(i));
      s.SetAsText(2, QByteArray::number(i % 700) + ".25");
      s.Post();
      f.Append();
      f.SetAsText(0, g("乙") + QByteArray::number(i));
      f.SetAsText(1, "2001" + QByteArray::number(i));
      // Three patterns repeat by i % 3. For i = 3 fields 2 and 3 hold 53 and 153, for i = 4 field
      // 2 is 0 and field 3 is left unset, and for i = 5 they hold 0 and 155.
      f.SetAsText(2, i % 3 == 0 ? QByteArray::number(50 + i % 9) : QByteArray("0"));
      if (i % 3 != 1) f.SetAsText(3, QByteArray::number(150 + i % 11));
      f.SetAsText(5, g("户名不符"));
      f.Post();
    }
    return write("r.agh", kPayrollReturn, &s, &f);
  }

  QTemporaryDir dir;
  ScriptedProgress progress;
};

// The open is the reference and must itself succeed, otherwise two refused reads with no rows
// would count as equal. Mind the order of the arguments: inspected first. An ASSERT here leaves
// only this function, not the test that called it.
void expectSameRead(const Read& inspected, const Read& opened) {
  ASSERT_EQ(opened.status, kStatusOk) << opened.message.toStdString();
  EXPECT_EQ(inspected.status, kStatusOk) << inspected.message.toStdString();
  EXPECT_TRUE(inspected.emptyAfter);
  EXPECT_EQ(inspected.totals, opened.totals);
  for (size_t t = 0; t < 2; ++t) {
    // The sizes are asserted before the rows are indexed. Within the loop ASSERT stops at the
    // first differing row, which avoids thousands of messages for one shift.
    ASSERT_EQ(inspected.rows[t].size(), opened.rows[t].size()) << t;
    for (qsizetype r = 0; r < opened.rows[t].size(); ++r)
      ASSERT_EQ(inspected.rows[t][r], opened.rows[t][r]) << t << " " << r;
  }
}

TEST_F(InspectReadTest, RunsAreTheRecordsAnOpenKeeps) {
  const QString file = returnFile();
  const Read opened = read(file, kPayrollReturn, false);
  const Read inspected = read(file, kPayrollReturn, true);
  expectSameRead(inspected, opened);
  // More than one run for each table shows that the records really came in pieces, so that joining
  // them end to end was put to the test.
  EXPECT_GT(inspected.runs[0], 1);
  EXPECT_GT(inspected.runs[1], 1);
  // Equal totals would prove little if both were zero.
  EXPECT_NE(opened.totals.Original, Currency());
  EXPECT_NE(opened.totals.Transacted, Currency());
}

TEST_F(InspectReadTest, BatchFilesAndOlderXmlFiles) {
  RecordTable data;
  DefineBatchLaiPanTable(data);
  for (int i = 0; i < 3000; ++i) {
    data.Append();
    data.SetAsText(data.FieldIndex("XCLTNAM"), g("张") + QByteArray::number(i));
    data.SetAsText(data.FieldIndex("XCTFIDC"), "44030119900" + QByteArray::number(i));
    data.SetAsText(data.FieldIndex("XTRXAMT"), QByteArray::number(i) + ".5");
    data.SetAsText(data.FieldIndex("XBTHDAT"), "19900101");
    data.Post();
  }
  const QString batch = write("d.btk", kBatchData, &data, nullptr);
  expectSameRead(read(batch, kBatchData, true), read(batch, kBatchData, false));

  for (auto [name, kind] :
       {std::pair{"payroll.agf", kPayrollData}, std::pair{"return.agh", kPayrollReturn},
        std::pair{"batch_return.bth", kBatchReturn}}) {
    SCOPED_TRACE(name);
    const QString file = QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/") + QLatin1String(name);
    const Read opened = read(file, FileKind(kind), false);
    // An empty pair of reads would compare as equal, so the stored file must yield at least one
    // record.
    ASSERT_GT(opened.rows[0].size() + opened.rows[1].size(), 0);
    expectSameRead(read(file, FileKind(kind), true), opened);
  }
}

// Cut short after many runs, under a fitting check value: the records run out.
TEST_F(InspectReadTest, ADamagedFileIsRefusedAsAnOpenRefusesIt) {
  const QString file = returnFile();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray bytes = f.readAll().left(f.size() * 3 / 4);
  f.close();
  // The cut removes the old check value along with the last quarter. A new one over the remaining
  // bytes lets the read get as far as the records.
  bytes += Md5::ToBytes(Md5::Of(bytes));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  // Closing flushes the buffered bytes, which the reads below need to find on disk.
  f.close();
  const Read opened = read(file, kPayrollReturn, false);
  const Read inspected = read(file, kPayrollReturn, true);
  EXPECT_EQ(opened.status, kStatusFailed);
  EXPECT_EQ(inspected.status, opened.status);
  EXPECT_EQ(inspected.message.toStdString(), opened.message.toStdString());
  // The refusal comes after runs were already handed over. Whoever uses Inspect must therefore
  // look at the status before relying on what was collected.
  EXPECT_GT(inspected.runs[0], 1);
}

}  // namespace
}  // namespace ordal
