#pragma once

#include "text/gbk.h"

namespace ordal {

class RecordTable;

// The name, account and amount columns of a payroll, withholding or return table (x or z
// fields); -1 where the table has none.
class PayeeFields {
 public:
  explicit PayeeFields(const RecordTable& table);

  bool IsComplete() const { return name >= 0 && account >= 0 && amount >= 0; }

  int name = -1;
  int account = -1;
  int amount = -1;
};

}  // namespace ordal
