#pragma once

#include <cstdint>

#include "records/currency.h"

namespace ordal {

// What re-submitting a failed return record asks for: what is still owed, its original
// amount less what the bank paid of it. A record without an original amount holds the
// original in its amount, nothing of it paid.
struct AmountOwed {
  Currency Amount;
  bool PartlyPaid = false;  // the bank paid a part: the owed amount differs from the original
};
AmountOwed AmountStillOwed(Currency transacted, Currency original);

}  // namespace ordal
