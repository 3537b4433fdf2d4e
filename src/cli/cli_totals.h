#pragma once

#include <QStringList>

#include "checks/control_totals.h"

namespace ordal::cli {

// Takes --expect-count N and --expect-amount A out of args. Throws UsageError for a count
// that is no whole number from 0, or an amount that is no amount.
ControlTotals TakeControlTotals(QStringList& args);

}  // namespace ordal::cli
