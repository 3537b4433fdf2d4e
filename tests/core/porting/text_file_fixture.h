/*
 * Gives the text format tests their tables, files and ready-made operations. addRecord fills
 * tables from source literals, while rowsOf, contentOf and findingsOf turn tables, files and
 * reports into plain values that compare and print well. The fixture loads the code tables before
 * a test and resets them after it, and its import and exportTo set up an operation, run it and
 * return it for inspection. Both report to one shared progress object, so its values are those of
 * the latest run.
 */
#pragma once

#include <QByteArrayList>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>

#include "datafiles/port_file_info.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "porting/text_format.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_bytes.h"

// Readable failures of string comparisons.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace ordal::text_test {

// One record from texts in field order; a null entry (nullptr) leaves the field null.
inline void addRecord(RecordTable& table, std::initializer_list<const char*> values) {
  // The field number also advances on a null entry, so later values keep their places: {"李四", "2",
  // nullptr} leaves the amount null. Fields after the last value are not set either.
  table.Append();
  int f = 0;
  for (const char* v : values) {
    if (v) table.SetAsText(f, g(v));
    ++f;
  }
  table.Post();
}

// A null field shows as an empty text here, so a test that must tell the two apart also asks
// IsNullAt.
inline QByteArrayList rowOf(const RecordTable& table, int row) {
  QByteArrayList values;
  for (int f = 0; f < table.FieldCount(); ++f) values.append(table.TextAt(row, f));
  return values;
}

inline QList<QByteArrayList> rowsOf(const RecordTable& table) {
  QList<QByteArrayList> rows;
  for (int r = 0; r < table.RecordCount(); ++r) rows.append(rowOf(table, r));
  return rows;
}

inline QByteArray contentOf(const QString& file) {
  QFile f(file);
  // The marker keeps a file that cannot be opened from comparing equal to an empty one.
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

inline QString dataFile(const char* name) {
  return QStringLiteral(ORDAL_TEST_DATA_DIR "/text/") + QString::fromUtf8(name);
}
inline QString errorFile(const char* name) {
  return QStringLiteral(ORDAL_TEST_ERRORS_DIR "/text/") + QString::fromUtf8(name);
}

// The findings of a report as "第7行 金额 error", in the order found.
inline QStringList findingsOf(const ImportReport& report) {
  QStringList out;
  for (const ImportProblem& p : report.Problems()) {
    // The place must be the one derived from the row number. A finding without a column leaves two
    // blanks in the result, as in "第3行  left-out".
    EXPECT_EQ(p.where.place, LinePlace(p.where.row)) << p.message.toStdString();
    EXPECT_FALSE(p.message.isEmpty());
    out.append(p.where.place + u' ' + p.where.column + u' ' + SeverityName(p.severity));
  }
  return out;
}

// The findings with their messages, for a failure's output.
inline std::string describe(const ImportReport& report) {
  QString out;
  for (const ImportProblem& p : report.Problems())
    out += p.where.place + u' ' + p.where.column + u' ' + SeverityName(p.severity) + u' ' +
           p.value + u' ' + p.message + u'\n';
  return out.toStdString();
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
  }
  void TearDown() override { ResetCodeTables(); }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString put(const QString& name, const QByteArray& bytes) const {
    // The file closes when the function returns, so its bytes are written out before the caller
    // uses the path.
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path(name);
  }

  // An import set up the way the document windows set it up.
  std::unique_ptr<TextFormat> import(const QString& file, int kind, RecordTable& table,
                                     char separator,
                                     const std::function<void(TextFormat&)>& set = {}) {
    auto op = std::make_unique<TextFormat>();
    op->ProgressDlg = &progress;
    op->FileName = file;
    op->FileKind = uint8_t(kind);
    op->PrimaryTable = &table;
    op->Separator = separator;
    // The batch kind gets no account field here. The callback runs after these defaults and just
    // before the read, so a test can add to them or override them.
    if (kind != kBatchData) op->PrimaryFields().append("AccField=xEacNbr");
    op->PrimaryFields().append("AmtField=xTrxAmt");
    if (set) set(*op);
    op->Read();
    return op;
  }

  // A null table stands for a part that is not exported. The returned operation keeps pointers to
  // the tables and to the progress object, so those must outlive its use.
  std::unique_ptr<TextFormat> exportTo(const QString& file, int kind, RecordTable* first,
                                       char separator, RecordTable* second = nullptr,
                                       const QString& secondFile = {}) {
    auto op = std::make_unique<TextFormat>();
    op->ProgressDlg = &progress;
    op->FileName = file;
    op->SecondFileName = secondFile;
    op->FileKind = uint8_t(kind);
    op->PrimaryTable = first;
    op->SecondaryTable = second;
    op->Separator = separator;
    op->Write();
    return op;
  }

  QTemporaryDir dir;
  ScriptedProgress progress;
};

}  // namespace ordal::text_test
