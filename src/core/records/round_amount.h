#pragma once

#include "records/currency.h"

namespace ordal {

// Rounds to two decimals, halves away from zero, giving exactly what the 80-bit
// extended-precision computation gives (x = value / 10000, then trunc(x * 100 +/- 0.5), each
// step rounded to a 64-bit mantissa). Files already at the bank were rounded that way, so a
// value halfway at the third decimal goes where its binary form lies: 2.345 -> 2.35 and
// 1.005 -> 1.01, but 1.055 -> 1.05 and 2.245 -> 2.24. Portable: no long double involved.
Currency RoundAmount(Currency value);

}  // namespace ordal
