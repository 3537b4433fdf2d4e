/*
 * Keeps two running sums of the amounts taken, one over all and one since the last total row, and
 * checks a total row's amount against one of them. The calls must follow the order of the file:
 * after 100 and 200 a 小计 is held against 300, after a further 50 the next one against 50, and a 合计
 * then against 350.
 */
#include "porting/total_rows.h"

#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "records/round_amount.h"
#include "records/value_checks.h"

namespace ordal {

namespace {

QString bare(const QString& text) {
  QString t;
  for (const QChar c : text)
    if (!c.isSpace()) t.append(c);
  while (t.endsWith(u':') || t.endsWith(u'：')) t.chop(1);
  return t;
}

// Reads an amount with its currency sign and grouping commas: "￥1,234.50" is parsed as 1234.50.
std::optional<Currency> amountOf(const QString& text) {
  QString t = bare(text);
  t.remove(u',');
  t.remove(u'，');
  if (t.startsWith(u'¥') || t.startsWith(u'￥')) t.remove(0, 1);
  // toLatin1 cannot carry every character over, so anything beyond ASCII is refused before the
  // parse.
  for (const QChar c : t)
    if (c.unicode() > 127) return std::nullopt;
  const std::optional<Currency> value = Currency::TryParse(t.toLatin1());
  if (!value) return std::nullopt;
  return RoundAmount(*value);
}

}  // namespace

bool TotalRows::IsTotalWord(const QString& text) {
  const QString t = bare(text);
  return t == QStringLiteral("合计") || t == QStringLiteral("总计") || t == QStringLiteral("小计");
}

void TotalRows::AddTaken(Currency amount) {
  all_ = CheckedSum(all_, amount);
  sinceLast_ = CheckedSum(sinceLast_, amount);
}

void TotalRows::AddTotal(const SourcePlace& where, const QString& word,
                         const std::optional<QString>& amount, ImportReport& report) {
  ++count_;
  const QString name = bare(word);
  const Currency expected = name == QStringLiteral("小计") ? sinceLast_ : all_;
  // Each total row, a 合计 too, starts the next 小计 afresh, whether or not its own amount can be
  // read.
  sinceLast_ = Currency();
  report.AddLeftOut(where, QStringLiteral("%1行，不是记录，未导入").arg(name));
  if (!amount || bare(*amount).isEmpty()) return;
  const std::optional<Currency> stated = amountOf(*amount);
  if (!stated) {
    report.AddWarning(where, *amount, QString(),
                      QStringLiteral("%1行的金额\"%2\"无法识别，未能与导入的金额核对")
                          .arg(name, ShortValue(*amount)));
    return;
  }
  // Both sides are rounded alike, so digits below the rounding cause no warning.
  if (*stated != RoundAmount(expected)) {
    report.AddWarning(where, stated->ToDisplay(), QString(),
                      QStringLiteral("%1行的金额 %2 与导入的金额合计 %3 不符，请核对文件")
                          .arg(name, stated->ToDisplay(), RoundAmount(expected).ToDisplay()));
  }
}

}  // namespace ordal
