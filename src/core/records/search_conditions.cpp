/*
 * Converts search conditions between their stored form, the quoted lines of the find dialog, a
 * display text and the form a table searches. The kOperators table serves both directions, so Line
 * and ParseConditionLine agree on the operator spellings. Conditions hold field names until
 * ToTableConditions resolves them against one particular table.
 */
#include "records/search_conditions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/gbk.h"

namespace ordal {

namespace {

// Longer operators first, so that ">=" is not read as ">".
constexpr std::array<std::pair<CompareOp, const char*>, 6> kOperators = {{
    {CompareOp::GreaterEqual, ">="},
    {CompareOp::LessEqual, "<="},
    {CompareOp::NotEqual, "<>"},
    {CompareOp::Equal, "="},
    {CompareOp::Greater, ">"},
    {CompareOp::Less, "<"},
}};

}  // namespace

QString OperatorText(CompareOp op) {
  for (const auto& [o, text] : kOperators) {
    if (o == op) return QString::fromLatin1(text);
  }
  return QString();
}

std::optional<CompareOp> OperatorFromText(QStringView text) {
  for (const auto& [op, opText] : kOperators) {
    // The whole text must match, so the table's order matters only to the prefix test in
    // ParseConditionLine.
    if (text == QLatin1String(opText)) return op;
  }
  return std::nullopt;
}

QString SearchCondition::Line() const {
  return OperatorText(op) + QLatin1Char('\'') + value + QLatin1Char('\'');
}

std::optional<SearchCondition> ParseConditionLine(const QByteArray& field, const QString& line) {
  for (const auto& [op, opText] : kOperators) {
    const QLatin1String prefix(opText);
    if (!line.startsWith(prefix)) continue;
    const QStringView rest = QStringView(line).mid(prefix.size());
    // The length test stops a single quote from counting as both the opening and the closing one.
    // An empty value, as in ='', passes.
    if (rest.size() < 2 || !rest.startsWith(QLatin1Char('\'')) ||
        !rest.endsWith(QLatin1Char('\''))) {
      return std::nullopt;
    }
    // For >='5' the rest is '5' with its quotes, three characters, and the middle one is the
    // value.
    return SearchCondition{field, op, rest.mid(1, rest.size() - 2).toString()};
  }
  return std::nullopt;
}

void PutCondition(SearchConditions& conditions, const SearchCondition& condition) {
  auto it = std::find_if(conditions.begin(), conditions.end(), [&](const SearchCondition& c) {
    return EqualsIgnoreCase(c.field, condition.field);
  });
  if (it != conditions.end()) {
    *it = condition;
  } else {
    // New fields go to the end, so the list keeps the order in which fields were first added.
    conditions.push_back(condition);
  }
}

QString FilterText(const SearchConditions& conditions) {
  QString text;
  bool first = true;
  for (const SearchCondition& c : conditions) {
    const QString name = QString::fromLatin1(c.field);
    if (first) {
      text += name + c.Line();
      first = false;
    } else {
      text += QStringLiteral("And (") + name + c.Line() + QLatin1Char(')');
    }
  }
  return text;
}

std::optional<std::vector<Condition>> ToTableConditions(const RecordTable& table,
                                                        const SearchConditions& conditions) {
  std::vector<Condition> result;
  result.reserve(conditions.size());
  bool complete = true;
  for (const SearchCondition& c : conditions) {
    const int field = table.FieldIndex(c.field);
    // The loop goes on after an unknown field so that a later value without a GBK form still
    // throws; the entry holding the negative index is dropped with the whole result.
    if (field < 0) complete = false;
    result.push_back(Condition{field, c.op, ToGbk(c.value)});  // every value is checked
  }
  if (!complete) return std::nullopt;
  return result;
}

}  // namespace ordal
