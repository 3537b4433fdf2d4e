#pragma once

#include <cstdint>

namespace ordal {

// One cell value as a workbook holds it. Dates are numbers (serial days since 30 December
// 1899), as Excel keeps them; a number cell shown in a date or time format is a Date.
// A formula cell is the type of its cached result; one without a result is
// FormulaWithoutValue.
struct ExcelCell {
  enum class Type : uint8_t { Number, Text, Boolean, Error, Date, FormulaWithoutValue };
  int32_t row = 0;  // 1-based
  int32_t column = 0;
  double number = 0;       // Number and Date; Boolean as 0 or 1
  int32_t textIndex = -1;  // Text and Error: index into the sheet's texts
  Type type = Type::Number;
};
// A sheet keeps millions of these.
static_assert(sizeof(ExcelCell) == 24);

}  // namespace ordal
