#pragma once

// Shared pieces of the report tests: printing a report to PDF and reading its text back with
// poppler's pdftotext (an independent reader), page by page.

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "records/record_table.h"
#include "reports/layout_report.h"
#include "text/gbk.h"

namespace ordal::testing {

// The time every test report prints.
inline QDateTime ReportTestTime() { return QDateTime(QDate(2026, 12, 31), QTime(9, 5, 7)); }

// Runs a poppler tool; false (with the reason in `output`) when it is missing or fails.
inline bool RunPoppler(const QString& program, const QStringList& arguments, QString& output) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) {
    output = program + QStringLiteral(" is missing (poppler-utils)");
    return false;
  }
  process.waitForFinished(60000);
  output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    output =
        program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    return false;
  }
  return true;
}

// The text of a PDF in its layout, one entry per page.
inline bool PdfPages(const QString& pdf, QStringList& pages, QString& error) {
  QString text;
  if (!RunPoppler(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, text)) {
    error = text;
    return false;
  }
  pages = text.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return true;
}

// The page size pdfinfo reports for page 1, such as "1080 x 792 pts".
inline QString PdfPageSize(const QString& pdf) {
  QString text;
  if (!RunPoppler(QStringLiteral("pdfinfo"), {pdf}, text)) return text;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+ pts)")).match(text);
  return m.hasMatch() ? m.captured(1) : text;
}

// Prints the report with the test time and reads its pages back.
inline bool PrintAndRead(LayoutReport& report, const QTemporaryDir& dir, QStringList& pages,
                         QString& error, const QString& name = QStringLiteral("report.pdf")) {
  report.Engine().SetPrintTime(ReportTestTime());
  const QString path = dir.filePath(name);
  if (!report.PrintToPdf(path, &error)) return false;
  return PdfPages(path, pages, error);
}

// A report printed with the test time into a folder of its own, its pages read back.
struct PrintedReport {
  explicit PrintedReport(LayoutReport& report)
      : ok(dir.isValid() && PrintAndRead(report, dir, pages, error)) {}
  QString pdf() const { return dir.filePath(QStringLiteral("report.pdf")); }

  QTemporaryDir dir;
  QStringList pages;
  QString error;
  bool ok = false;
};

// The non-blank lines of a page, trimmed at the right.
inline QStringList PageLines(const QString& page) {
  QStringList lines;
  for (const QString& line : page.split(QLatin1Char('\n'))) {
    QString l = line;
    while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    if (!l.trimmed().isEmpty()) lines.append(l);
  }
  return lines;
}

// A line that holds the given texts in that order, separated by blanks.
inline bool HasLine(const QString& page, const QStringList& parts) {
  QStringList escaped;
  for (const QString& part : parts) escaped.append(QRegularExpression::escape(part));
  const QRegularExpression re(
      QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("(\\s|$)"),
      QRegularExpression::MultilineOption);
  return re.match(page).hasMatch();
}

// Appends a record of text values by field name (UTF-8 in, GBK stored).
inline void AppendRecord(RecordTable& table, const QList<QPair<const char*, QString>>& values) {
  table.Append();
  for (const auto& [name, value] : values) {
    table.SetAsText(table.FieldIndex(name), ToGbk(value));
  }
  table.Post();
}

}  // namespace ordal::testing
