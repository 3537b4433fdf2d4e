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
    if (text == QLatin1String(opText)) return op;
  }
  return std::nullopt;
}

QString SearchCondition::Line() const {
  return OperatorText(op) + QLatin1Char('\'') + value + QLatin1Char('\'');
}

std::optional<SearchCondition> ParseConditionLine(int field, const QString& line) {
  for (const auto& [op, opText] : kOperators) {
    const QLatin1String prefix(opText);
    if (!line.startsWith(prefix)) continue;
    const QStringView rest = QStringView(line).mid(prefix.size());
    if (rest.size() < 2 || !rest.startsWith(QLatin1Char('\'')) ||
        !rest.endsWith(QLatin1Char('\''))) {
      return std::nullopt;
    }
    return SearchCondition{field, op, rest.mid(1, rest.size() - 2).toString()};
  }
  return std::nullopt;
}

void PutCondition(SearchConditions& conditions, const SearchCondition& condition) {
  auto it = std::find_if(conditions.begin(), conditions.end(),
                         [&](const SearchCondition& c) { return c.field == condition.field; });
  if (it != conditions.end()) {
    *it = condition;
  } else {
    conditions.push_back(condition);
  }
}

QString FilterText(const RecordTable& table, const SearchConditions& conditions) {
  QString text;
  bool first = true;
  for (const SearchCondition& c : conditions) {
    const QString name = (c.field >= 0 && c.field < table.FieldCount())
                             ? QString::fromLatin1(table.Field(c.field).name)
                             : QString();
    if (first) {
      text += name + c.Line();
      first = false;
    } else {
      text += QStringLiteral("And (") + name + c.Line() + QLatin1Char(')');
    }
  }
  return text;
}

std::vector<Condition> ToTableConditions(const SearchConditions& conditions) {
  std::vector<Condition> result;
  result.reserve(conditions.size());
  for (const SearchCondition& c : conditions) {
    result.push_back(Condition{c.field, c.op, ToGbk(c.value)});
  }
  return result;
}

}  // namespace ordal
