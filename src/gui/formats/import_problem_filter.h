#pragma once

#include <QSortFilterProxyModel>

#include <optional>

#include "feedback/import_problem.h"
#include "feedback/import_report.h"

namespace ordal {

class ImportProblemModel;

// The problems of one severity (or all), in the order the clerk sorts them: places by file,
// row and sheet column, severities from the worst, the other columns as text.
class ImportProblemFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit ImportProblemFilter(ImportProblemModel* problems, QObject* parent = nullptr);

  // nullopt shows every problem.
  void SetSeverity(std::optional<ProblemSeverity> severity);
  std::optional<ProblemSeverity> Severity() const { return severity_; }
  // The row of the problem model behind a row of this one.
  int ProblemRow(int row) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  ImportProblemModel* problems_;
  std::optional<ProblemSeverity> severity_;
};

}  // namespace ordal
