/*
 * Turns stored GBK field values into the text that the batch grid and its report show. A field
 * name is matched to a display rule and, for coded fields, to a section of the code tables; the
 * value is then formatted by that rule. BatchDisplayText resolves the rule on each call, while
 * BatchDisplayRules resolves it once per field index and reuses it, so an object built from one
 * table fits only tables with the same field order.
 */
#include "records/batch_display.h"

#include <QDate>

#include <algorithm>

#include "records/code_tables.h"
#include "records/record_table.h"

namespace ordal {

namespace {

using Rule = BatchDisplayRule;

// The section stays null for rules that look nothing up; otherwise it points to a string literal,
// so it never dangles.
struct RuleOf {
  Rule rule = Rule::None;
  const char* section = nullptr;
};

RuleOf ruleOf(const QByteArray& fieldName) {
  const QByteArray name = UpperAscii(fieldName);
  if (name == "XCNRCOD" || name == "XBTHCNR" || name == "XADRCNR") return {Rule::Code, "SYCNRCOD"};
  if (name == "XFTCCNR") return {Rule::Code, "SYFTCCOD"};
  if (name == "XCTFTYP") return {Rule::Code, "CICOPTYP"};
  if (name == "XVCTCOD") return {Rule::Code, "CIVCTCOD"};
  if (name == "XNIDRSN") return {Rule::Code, "M3CRSNID"};
  if (name == "XOTCFLG") return {Rule::Code, "OTCFLAG"};
  if (name == "XCLTGND") return {Rule::Gender};
  if (name == "XISUDAT" || name == "XVALDAT" || name == "XBTHDAT") return {Rule::Date};
  if (name == "XADRPVC") return {Rule::Province, "PRVCHN"};
  return {};
}

// The trimmed code serves for comparing and looking up, while the fallbacks show the value
// untrimmed: a gender " M " gives 男, but " X " keeps its spaces.
QString apply(const CodeTables& tables, Rule rule, const char* section, const GbkString& value,
              const GbkString& addressCountry) {
  const GbkString code = TrimText(value);
  if (rule == Rule::None || code.isEmpty()) return FromGbk(value);
  switch (rule) {
    case Rule::Code:
      return FromGbk(tables.CodeText(section, code));
    case Rule::Gender:
      if (code == "M") return QStringLiteral("男");
      if (code == "F") return QStringLiteral("女");
      return FromGbk(value);
    case Rule::Date:
      return BatchDateText(value);
    case Rule::Province:
      // The country must be exactly "CHN" after trimming; for others the province is free text,
      // and a lookup would blank it.
      if (TrimText(addressCountry) == "CHN") return FromGbk(tables.CodeText(section, code));
      return FromGbk(value);
    case Rule::None:
      break;
  }
  return FromGbk(value);
}

}  // namespace

QString BatchDateText(const QByteArray& value) {
  // The untrimmed length decides, and the eight bytes are not tested for digits: "20240131" gives
  // "2024-01-31".
  if (value.size() == 8) {
    return QString::fromLatin1(value.left(4) + '-' + value.mid(4, 2) + '-' + value.mid(6, 2));
  }
  bool ok = false;
  const qlonglong number = TrimText(value).toLongLong(&ok);
  if (ok && number == 0) return QStringLiteral("0000-00-00");
  return FromGbk(value);
}

QString BatchDisplayText(const CodeTables& tables, const QByteArray& fieldName,
                         const GbkString& value, const GbkString& addressCountry) {
  const RuleOf r = ruleOf(fieldName);
  return apply(tables, r.rule, r.section, value, addressCountry);
}

BatchDisplayRules::BatchDisplayRules(const RecordTable& table) {
  rules_.resize(size_t(std::max(0, table.FieldCount())));
  for (int field = 0; field < table.FieldCount(); ++field) {
    const RuleOf r = ruleOf(table.Field(field).name);
    rules_[size_t(field)] = {r.rule, r.section != nullptr ? QByteArray(r.section) : QByteArray()};
  }
  // Without this field the index is -1, TextAt passes an empty country, and provinces show as
  // stored.
  addressCountry_ = table.FieldIndex("XADRCNR");
}

QString BatchDisplayRules::TextAt(const CodeTables& tables, const RecordTable& table, int row,
                                  int field) const {
  if (field < 0 || size_t(field) >= rules_.size() || rules_[size_t(field)].rule == Rule::None) {
    return table.DisplayTextAt(row, field);
  }
  const FieldRule& r = rules_[size_t(field)];
  const GbkString country = addressCountry_ >= 0 && r.rule == Rule::Province
                                ? table.TextAt(row, addressCountry_)
                                : GbkString();
  return apply(tables, r.rule, r.section.constData(), table.TextAt(row, field), country);
}

// Reads sign, whole digits and an optional fraction by hand, then adds the days to the base date:
// "45292.75" gives "20240101".
QString OpeningDateDigits(const QByteArray& dayNumber) {
  const QByteArray text = TrimText(dayNumber);
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const qsizetype digitsFrom = i;
  qint64 days = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Nine digits at most, leading zeros included, keep the sum below 1,000,000,000, so it cannot
    // overflow.
    if (i - digitsFrom >= 9) return {};  // far beyond the year 9999
    days = days * 10 + (text[i] - '0');
  }
  // A whole part is required: ".5" gives empty text, while "5." is read as 5.
  if (i == digitsFrom) return {};
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    }
  }
  if (i != text.size()) return {};
  // The whole days count; the fraction is the time of day, also before the base date.
  const QDate date = QDate(1899, 12, 30).addDays(negative ? -days : days);
  // The year limits keep the result at eight digits.
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return {};
  return date.toString(QStringLiteral("yyyyMMdd"));
}

QString BatchReturnSummaryText(int count) { return QStringLiteral("总笔数: %1  ").arg(count); }

}  // namespace ordal
