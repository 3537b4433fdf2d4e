#pragma once

#include "text/gbk.h"

namespace ordal {

// One row of an agreement list: the current number, the description, a "*" per byte of the
// current key, and the key itself.
struct AgreementRow {
  GbkString Number;
  GbkString Description;
  GbkString Stars;
  GbkString Key;
  bool operator==(const AgreementRow&) const = default;
};

}  // namespace ordal
