#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "feedback/import_problem.h"
#include "records/currency.h"

namespace ordal {

// Everything an import found, in the order found, and what it could take.
// Readers add problems and never ask a person; the caller shows or prints the report and
// only then changes the document.
class ImportReport {
 public:
  void Add(const ImportProblem& problem);
  void AddError(const SourcePlace& where, const QString& value, const QString& message);
  void AddWarning(const SourcePlace& where, const QString& before, const QString& after,
                  const QString& message);
  void AddLeftOut(const SourcePlace& where, const QString& message);

  // The rows the import can take and their amount total; set by the reader.
  void SetTaken(int records, Currency amount) {
    takenRecords_ = records;
    takenAmount_ = amount;
  }
  int TakenRecords() const { return takenRecords_; }
  Currency TakenAmount() const { return takenAmount_; }

  const std::vector<ImportProblem>& Problems() const { return problems_; }
  bool IsEmpty() const { return problems_.empty(); }
  bool HasErrors() const;
  void Clear();

  // Distinct rows (per source) by their worst finding: a row with an error counts as an
  // error row only, a left-out row only as left out.
  int ErrorRows() const;
  int WarningRows() const;
  int LeftOutRows() const;

  // "可导入 1,992 笔，合计 12,345.00；错误 5 笔；警告 12 笔；未导入 3 行"
  QString Summary() const;
  // {"records": n, "amount": "1234.50", "problems": [{"place", "row", "column", "value",
  //  "after", "severity", "message"}]}
  QJsonObject ToJson() const;

 private:
  std::vector<ImportProblem> problems_;
  int takenRecords_ = 0;
  Currency takenAmount_;
};

// The Excel name of a cell: column letters and row number ("B7", "AA12").
QString ExcelCellName(int row, int column);
QString LinePlace(int line);      // "第12行"
QString RecordPlace(int record);  // "第3条记录"
// A value as a message quotes it: at most 60 characters, a longer one cut with "…".
QString ShortValue(const QString& value);
// "error", "warning", "left-out"
QString SeverityName(ProblemSeverity severity);
// "错误", "警告", "未导入"
QString SeverityTitle(ProblemSeverity severity);

}  // namespace ordal
