#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "config/settings.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "records/code_tables.h"

namespace ordal::excel_test {

// openpyxl, the independent reader and writer of workbooks, runs under the system's Python.
// A missing interpreter or module fails the test that needs it.
inline QByteArray RunPython(const QString& script, const QStringList& args = {}) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral("-c"), script} + args);
  const bool finished = process.waitForFinished(60000);
  const QByteArray err = process.readAllStandardError();
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << "python3 failed: " << err.constData();
  return process.readAllStandardOutput();
}

// Writes a BIFF8 workbook (.xls) with our hand-written generator (tests/data/excel/
// biff8_workbook.py tells the cells and options `book` may hold).
inline void WriteXlsWorkbook(const QString& path, const QJsonObject& book) {
  QFile script(QStringLiteral(ORDAL_TEST_DATA_DIR "/excel/biff8_workbook.py"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  RunPython(QString::fromUtf8(script.readAll()),
            {path, QString::fromUtf8(QJsonDocument(book).toJson(QJsonDocument::Compact))});
}

// The same with one sheet of `rows`.
inline void WriteXlsWorkbook(const QString& path, const QString& sheetName,
                             const QJsonArray& rows) {
  WriteXlsWorkbook(path, QJsonObject{{"name", sheetName}, {"rows", rows}});
}

inline QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// LibreOffice, the independent spreadsheet, converting `source` into `format` (xls, xlsx) in
// `folder`; the converted file's path, or empty when LibreOffice is not installed.
inline QString FindLibreOffice() {
  for (const char* candidate : {"/usr/bin/soffice", "/usr/bin/libreoffice"})
    if (QFile::exists(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
  return {};
}

// `infilter` names the import filter and its options (a UTF-8 CSV: "CSV:44,34,76").
inline QString ConvertWithLibreOffice(const QString& source, const QString& format,
                                      const QString& folder, const QString& infilter = {}) {
  const QString soffice = FindLibreOffice();
  if (soffice.isEmpty()) return {};
  QProcess process;
  QStringList args{
      QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/lo-profile"),
      QStringLiteral("--headless")};
  if (!infilter.isEmpty()) args << QStringLiteral("--infilter=") + infilter;
  args << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir")
       << folder + QStringLiteral("/") + format << source;
  process.start(soffice, args);
  EXPECT_TRUE(process.waitForFinished(120000)) << "soffice did not finish";
  QString out = folder + QStringLiteral("/") + format + QStringLiteral("/") +
                QFileInfo(source).completeBaseName() + QStringLiteral(".") + format;
  EXPECT_TRUE(QFile::exists(out)) << process.readAllStandardError().constData();
  return out;
}

// Writes a workbook with openpyxl. `sheets` is a JSON array of {"name", "rows": [[...]],
// "at": [row, col]} (at: where rows[0][0] goes, default [1, 1]); null leaves a cell empty.
inline void WriteWorkbookWithOpenpyxl(const QString& path, const QJsonArray& sheets) {
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
sheets = json.loads(sys.argv[2])
wb = openpyxl.Workbook()
wb.remove(wb.active)
for s in sheets:
    ws = wb.create_sheet(s.get("name", "Sheet1"))
    r0, c0 = s.get("at", [1, 1])
    for i, row in enumerate(s["rows"]):
        for j, v in enumerate(row):
            if v is not None:
                ws.cell(row=r0 + i, column=c0 + j, value=v)
wb.save(sys.argv[1])
)");
  RunPython(script,
            {path, QString::fromUtf8(QJsonDocument(sheets).toJson(QJsonDocument::Compact))});
}

inline QJsonArray OneSheet(const QJsonArray& rows, int row = 1, int col = 1) {
  return QJsonArray{QJsonObject{{"name", "Sheet1"}, {"rows", rows}, {"at", QJsonArray{row, col}}}};
}

// Reads a workbook with openpyxl: per sheet its name, the values of its rows (numbers as
// numbers, texts as texts, empty as null), the number format and boldness of each cell.
inline QJsonArray ReadWorkbookWithOpenpyxl(const QString& path) {
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows, formats, bold, borders = [], [], [], []
    for row in ws.iter_rows():
        rows.append([c.value for c in row])
        formats.append([c.number_format for c in row])
        bold.append([bool(c.font.b) for c in row])
        borders.append([c.border.left.style for c in row])
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    out.append({"name": ws.title, "rows": rows, "formats": formats, "bold": bold,
                "borders": borders, "widths": widths})
print(json.dumps(out, ensure_ascii=False))
)");
  const QByteArray json = RunPython(script, {path});
  return QJsonDocument::fromJson(json).array();
}

// A scripted progress dialog and a configuration folder of its own holding the
// shipped settings, for one test.
class ExcelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    AppPaths::SetConfigDirOverride(dir.path());
    Settings::Reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                            dir.filePath(QStringLiteral("ordal.ini"))));
    // The shipped code tables: imports judge code fields by them.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"),
                            dir.filePath(QStringLiteral("Param.ini"))));
    ResetCodeTables();
  }
  void TearDown() override {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
    ResetCodeTables();
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  ScriptedProgress progress;
};

}  // namespace ordal::excel_test
