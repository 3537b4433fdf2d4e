#pragma once

// The findings of an import as the tests compare them.

#include <QStringList>

#include "feedback/import_problem.h"
#include "feedback/import_report.h"

namespace ordal::testing {

// The findings at one row (line or record), "severity|column|message" each, in the order
// found.
inline QStringList FindingsAt(const ImportReport& report, int row) {
  QStringList found;
  for (const ImportProblem& p : report.Problems())
    if (p.where.row == row)
      found << SeverityName(p.severity) + QLatin1Char('|') + p.where.column + QLatin1Char('|') +
                   p.message;
  return found;
}

}  // namespace ordal::testing
