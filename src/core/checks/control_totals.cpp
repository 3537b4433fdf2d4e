/*
 * Checks a batch's count and amount against the expected figures, each on its own, so one batch
 * can yield two errors. A figure that was not set is skipped, which differs from an expected zero.
 */
#include "checks/control_totals.h"

#include "checks/check_place.h"

namespace ordal {

void ControlTotals::Compare(int count, Currency amount, ImportReport& report) const {
  if (expectedCount && *expectedCount != count) {
    // The sign picks the word and the size is shown without it: 100 expected and 98 held gives -2,
    // shown as 少 2 笔.
    const int difference = count - *expectedCount;
    report.AddError(BatchPlace(QStringLiteral("合计"), QStringLiteral("笔数")),
                    QString::number(count),
                    QStringLiteral("笔数不符：应发笔数 %1，本批 %2 笔，%3 %4 笔")
                        .arg(*expectedCount)
                        .arg(count)
                        .arg(difference > 0 ? QStringLiteral("多") : QStringLiteral("少"))
                        .arg(std::abs(difference)));
  }
  if (expectedAmount && *expectedAmount != amount) {
    // Taken as held minus expected, so a positive difference means too much; a negative one is
    // turned round for the text.
    const Currency difference = amount - *expectedAmount;
    report.AddError(BatchPlace(QStringLiteral("合计"), QStringLiteral("金额")), amount.ToFixed2(),
                    QStringLiteral("金额不符：应发金额 %1，本批合计 %2，%3 %4")
                        .arg(FormatThousands2(*expectedAmount), FormatThousands2(amount),
                             difference > Currency() ? QStringLiteral("多") : QStringLiteral("少"),
                             FormatThousands2(difference > Currency() ? difference : -difference)));
  }
}

}  // namespace ordal
