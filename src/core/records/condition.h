#pragma once

#include <QByteArray>

namespace ordal {

enum class CompareOp { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

// One condition of a search: field <op> value, the value compared by the field's type
// (texts bytewise, amounts and whole numbers as numbers). A null value compares as empty
// text / zero.
struct Condition {
  int field = -1;
  CompareOp op = CompareOp::Equal;
  QByteArray value;
};

}  // namespace ordal
