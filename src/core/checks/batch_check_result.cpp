/*
 * Reads the severities in the report to tell whether warnings are present and whether confirming
 * the repeats would be enough.
 */
#include "checks/batch_check_result.h"

#include <algorithm>

#include "feedback/import_problem.h"

namespace ordal {

bool BatchCheckResult::HasWarnings() const {
  return std::any_of(report.Problems().begin(), report.Problems().end(),
                     [](const ImportProblem& p) { return p.severity != ProblemSeverity::Error; });
}

bool BatchCheckResult::OnlyConfirmableErrors() const {
  const auto errors =
      std::count_if(report.Problems().begin(), report.Problems().end(),
                    [](const ImportProblem& p) { return p.severity == ProblemSeverity::Error; });
  // With no errors there is nothing to confirm, so the answer is false; 3 errors of which 2 are
  // confirmable also give false.
  return errors > 0 && errors == confirmableErrors;
}

}  // namespace ordal
