/*
 * Turns the expected count and amount options into control totals, leaving a total untouched when
 * its option is absent.
 */
#include "cli_totals.h"

#include "cli_commands.h"
#include "records/value_checks.h"

namespace ordal::cli {

ControlTotals TakeControlTotals(QStringList& args) {
  ControlTotals totals;
  if (const std::optional<QString> count = TakeOption(args, QStringLiteral("--expect-count"))) {
    bool ok = false;
    const int value = count->toInt(&ok);
    // toInt also fails beyond the int range, so 3000000000 is refused just as 12x and -1 are.
    if (!ok || value < 0)
      throw UsageError(QStringLiteral("--expect-count takes a whole number from 0"));
    totals.expectedCount = value;
  }
  if (const std::optional<QString> amount = TakeOption(args, QStringLiteral("--expect-amount"))) {
    const AmountReading reading = ReadAmountText(*amount);
    if (!reading.ok)
      throw UsageError(QStringLiteral("--expect-amount takes an amount such as 1234.50"));
    totals.expectedAmount = reading.amount;
  }
  return totals;
}

}  // namespace ordal::cli
