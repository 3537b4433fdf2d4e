/*
 * Narrows the import problems to one severity and orders them for a view. Filtering and sorting
 * work on rows of the problem model, and ProblemRow gives callers that same row for a row of the
 * view.
 */
#include "formats/import_problem_filter.h"

#include "feedback/import_problem.h"
#include "formats/import_problem_model.h"

namespace ordal {

ImportProblemFilter::ImportProblemFilter(ImportProblemModel* problems, QObject* parent)
    : QSortFilterProxyModel(parent), problems_(problems) {
  setSourceModel(problems);
}

void ImportProblemFilter::SetSeverity(std::optional<ProblemSeverity> severity) {
  // Choosing the current severity again skips the rebuild below.
  if (severity == severity_) return;
  severity_ = severity;
  // A full rebuild: re-filtering in place removes every other row one range at a time,
  // which over 100,000 interleaved problems takes seconds.
  invalidate();
}

int ImportProblemFilter::ProblemRow(int row) const { return mapToSource(index(row, 0)).row(); }

bool ImportProblemFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return !severity_ || problems_->Problem(sourceRow).severity == *severity_;
}

// Qt passes indexes of the source model here, so their rows go to problems_ without mapping;
// running them through ProblemRow would pick the wrong problems.
bool ImportProblemFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int a = left.row();
  const int b = right.row();
  switch (left.column()) {
    case ImportProblemModel::PlaceColumn:
      return problems_->PlaceLess(a, b);
    case ImportProblemModel::SeverityColumn:
      return problems_->Problem(a).severity < problems_->Problem(b).severity;
    default:
      return problems_->Text(a, left.column()) < problems_->Text(b, left.column());
  }
}

}  // namespace ordal
