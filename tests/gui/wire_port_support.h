#pragma once

// Shared pieces of the foreign-format command tests: openpyxl as the independent writer and
// reader of workbooks, the port dialogs answered from a script, and the records of a table.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include "datafiles/port_file_info.h"
#include "formats/port_file_choice.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal::testing {

// openpyxl runs under the system's Python; a missing module fails the test that needs it.
inline QByteArray RunPython(const QString& script, const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral("-c"), script} + args);
  const bool finished = process.waitForFinished(60000);
  if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    qWarning("python3 failed: %s", process.readAllStandardError().constData());
  return process.readAllStandardOutput();
}

// One sheet of `rows` (null leaves a cell empty) written by openpyxl.
inline void WriteWorkbook(const QString& path, const QJsonArray& rows) {
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for i, row in enumerate(json.loads(sys.argv[2])):
    for j, v in enumerate(row):
        if v is not None:
            ws.cell(row=1 + i, column=1 + j, value=v)
wb.save(sys.argv[1])
)");
  RunPython(script, {path, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
}

// Per sheet of a workbook, read by openpyxl: {"name", "rows"}.
inline QJsonArray ReadWorkbook(const QString& path) {
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([{"name": ws.title, "rows": [[c.value for c in r] for r in ws.iter_rows()]}
                  for ws in wb.worksheets], ensure_ascii=False))
)");
  return QJsonDocument::fromJson(RunPython(script, {path})).array();
}

// The import/export dialog answered with a file, the clearing choice and a separator.
inline void AnswerPortDialog(const QString& file, bool clear = false, char separator = '\t') {
  ReplacePortDialog([file, clear, separator](PortFileInfo& info) {
    info.FileName = file;
    info.ClearData = clear;
    info.Separator = separator;
    info.StartRow = 2;
    info.StartCol = 1;
    return true;
  });
}

// The return-export dialog answered with a folder and both files (or only those named).
inline void AnswerReturnExport(const QString& folder, const QString& succ, const QString& fail,
                               char separator = '\t') {
  ReplaceReturnExportDialog([=](ReturnExportFileInfo& info) {
    info.Folder = folder;
    info.SuccFileName = succ;
    info.FailFileName = fail;
    info.ExportSucc = info.ExportSucc && !succ.isEmpty();
    info.ExportFail = info.ExportFail && !fail.isEmpty();
    info.Separator = separator;
    return true;
  });
}

// The named fields of every record, "|" between them.
inline QStringList Records(RecordTable& table, const QList<QByteArray>& fields) {
  QStringList rows;
  for (int r = 0; r < table.RecordCount(); ++r) {
    QStringList values;
    for (const QByteArray& field : fields)
      values.append(FromGbk(table.TextAt(r, table.FieldIndex(field))));
    rows.append(values.join(QLatin1Char('|')));
  }
  return rows;
}

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace ordal::testing
