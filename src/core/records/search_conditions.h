#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "records/record_table.h"

namespace ordal {

// One condition of the find dialog: a field of the table by name, a comparison and the value
// as the person typed it (any character, a single quote included). By name, because a window
// with two tables of different layouts searches whichever is in front with the same
// conditions.
struct SearchCondition {
  QByteArray field;
  CompareOp op = CompareOp::Equal;
  QString value;

  // The condition's line: the operator and the value in single quotes, such as ='张三'.
  QString Line() const;
  bool operator==(const SearchCondition&) const = default;
};

// The conditions of the last search, in the order the find dialog lists them; at most one per
// field.
using SearchConditions = std::vector<SearchCondition>;

// "=", "<>", ">", "<", ">=", "<=".
QString OperatorText(CompareOp op);
std::optional<CompareOp> OperatorFromText(QStringView text);

// Reads a line back: the operator, then everything between the quote after it and the
// closing quote at the end, taken literally (a quote inside the value stays part of it).
// nullopt when the line has no operator or is not quoted.
std::optional<SearchCondition> ParseConditionLine(const QByteArray& field, const QString& line);

// Replaces the field's condition in place, or appends it when the field has none (names
// compared without regard to case).
void PutCondition(SearchConditions& conditions, const SearchCondition& condition);

// The filter text kept for display: the first condition's field name and line, then
// "And (" name line ")" for each further one: A='1'And (B>'2')And (C<>'3').
QString FilterText(const SearchConditions& conditions);

// The conditions as `table` searches them, values in GBK; nullopt when the table has no field
// of one of them (no record of it can match). Throws ConversionError when a value has no GBK
// form.
std::optional<std::vector<Condition>> ToTableConditions(const RecordTable& table,
                                                        const SearchConditions& conditions);

}  // namespace ordal
