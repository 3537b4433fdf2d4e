/*
 * Collects an import's findings and turns them into row counts, a one-line summary and JSON.
 * AddError, AddWarning and AddLeftOut all go through Add, which shortens the quoted values before
 * storing them, so ToJson emits the cut text. The counts are worked out from the stored list at
 * each call, by building sets of rows and taking the worse sets away from the milder one. The
 * taken totals come from the caller and are not checked against that list.
 */
#include "feedback/import_report.h"
#include "feedback/import_problem.h"
#include "feedback/source_place.h"

#include <QJsonArray>
#include <QLocale>

#include <iterator>
#include <set>
#include <utility>

namespace ordal {

namespace {

using RowKey = std::pair<QString, int>;

RowKey keyOf(const ImportProblem& p) { return {p.where.source, p.where.row}; }

// A set, so three errors in one row give one entry. Findings whose row stays 0 share one entry per
// source.
std::set<RowKey> rowsOf(const std::vector<ImportProblem>& problems, ProblemSeverity severity) {
  std::set<RowKey> rows;
  for (const ImportProblem& p : problems)
    if (p.severity == severity) rows.insert(keyOf(p));
  return rows;
}

// The report's name and the clerk's title of each severity, in the order of ProblemSeverity.
struct SeverityText {
  const char* name;
  const char* title;  // UTF-8
};
// Indexed by the enum's value: a new severity needs its entry at the same position here.
constexpr SeverityText kSeverityTexts[] = {
    {"error", "错误"}, {"warning", "警告"}, {"left-out", "未导入"}};

const SeverityText* severityText(ProblemSeverity severity) {
  const size_t i = size_t(severity);
  return i < std::size(kSeverityTexts) ? &kSeverityTexts[i] : nullptr;
}

}  // namespace

void ImportReport::Add(const ImportProblem& problem) {
  ImportProblem p = problem;
  p.value = ShortValue(p.value);
  p.after = ShortValue(p.after);
  problems_.push_back(std::move(p));
}

void ImportReport::AddError(const SourcePlace& where, const QString& value,
                            const QString& message) {
  Add(ImportProblem{where, value, QString(), ProblemSeverity::Error, message});
}

void ImportReport::AddWarning(const SourcePlace& where, const QString& before, const QString& after,
                              const QString& message) {
  Add(ImportProblem{where, before, after, ProblemSeverity::Warning, message});
}

void ImportReport::AddLeftOut(const SourcePlace& where, const QString& message) {
  Add(ImportProblem{where, QString(), QString(), ProblemSeverity::LeftOut, message});
}

bool ImportReport::HasErrors() const {
  for (const ImportProblem& p : problems_)
    if (p.severity == ProblemSeverity::Error) return true;
  return false;
}

void ImportReport::Clear() {
  problems_.clear();
  takenRecords_ = 0;
  takenAmount_ = Currency();
}

int ImportReport::ErrorRows() const {
  return int(rowsOf(problems_, ProblemSeverity::Error).size());
}

int ImportReport::LeftOutRows() const {
  const std::set<RowKey> errors = rowsOf(problems_, ProblemSeverity::Error);
  int count = 0;
  for (const RowKey& row : rowsOf(problems_, ProblemSeverity::LeftOut))
    if (!errors.count(row)) ++count;
  return count;
}

// A row with findings of all three severities counts only in ErrorRows; one both left out and
// warned about counts only in LeftOutRows. So the three counts never overlap.
int ImportReport::WarningRows() const {
  const std::set<RowKey> errors = rowsOf(problems_, ProblemSeverity::Error);
  const std::set<RowKey> leftOut = rowsOf(problems_, ProblemSeverity::LeftOut);
  int count = 0;
  for (const RowKey& row : rowsOf(problems_, ProblemSeverity::Warning))
    if (!errors.count(row) && !leftOut.count(row)) ++count;
  return count;
}

QString ImportReport::Summary() const {
  // Each chained arg call fills the lowest marker still open, so their order must follow %3, %4,
  // %5. The English locale groups the record count, as in 1,992.
  return QStringLiteral("可导入 %1 笔，合计 %2；错误 %3 笔；警告 %4 笔；未导入 %5 行")
      .arg(QLocale(QLocale::English).toString(takenRecords_), takenAmount_.ToDisplay())
      .arg(ErrorRows())
      .arg(WarningRows())
      .arg(LeftOutRows());
}

QJsonObject ImportReport::ToJson() const {
  QJsonArray list;
  for (const ImportProblem& p : problems_) {
    QJsonObject o;
    o.insert(QStringLiteral("place"), p.where.place);
    o.insert(QStringLiteral("row"), p.where.row);
    o.insert(QStringLiteral("column"), p.where.column);
    o.insert(QStringLiteral("value"), p.value);
    // Absent rather than empty when nothing is stored instead; source below is treated alike,
    // while the other keys are always present.
    if (!p.after.isEmpty()) o.insert(QStringLiteral("after"), p.after);
    o.insert(QStringLiteral("severity"), SeverityName(p.severity));
    o.insert(QStringLiteral("message"), p.message);
    if (!p.where.source.isEmpty()) o.insert(QStringLiteral("source"), p.where.source);
    list.append(o);
  }
  QJsonObject root;
  root.insert(QStringLiteral("records"), takenRecords_);
  root.insert(QStringLiteral("amount"), takenAmount_.ToFixed2());
  root.insert(QStringLiteral("problems"), list);
  return root;
}

QString ExcelCellName(int row, int column) {
  QString letters;
  // Letters have no zero digit, hence the c - 1: column 28 gives 'B' (27 % 26 = 1), then c = 27 /
  // 26 = 1 gives 'A', so "AB". A column of 0 or less leaves the row number alone.
  for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row);
}

QString LinePlace(int line) { return QStringLiteral("第%1行").arg(line); }

QString RecordPlace(int record) { return QStringLiteral("第%1条记录").arg(record); }

QString ShortValue(const QString& value) {
  constexpr qsizetype kMax = 60;
  if (value.size() <= kMax) return value;
  qsizetype cut = kMax;
  // Cutting between the halves of a surrogate pair would leave a broken character, so the cut
  // moves back to 59.
  if (value.at(cut - 1).isHighSurrogate()) --cut;
  return value.left(cut) + QChar(0x2026);
}

QString SeverityName(ProblemSeverity severity) {
  const SeverityText* text = severityText(severity);
  return text ? QString::fromLatin1(text->name) : QString();
}

QString SeverityTitle(ProblemSeverity severity) {
  const SeverityText* text = severityText(severity);
  return text ? QString::fromUtf8(text->title) : QString();
}

}  // namespace ordal
