/*
 * Works out what remains owed: 30 transacted of an original 100 gives {70, true}.
 */
#include "datafiles/return_import.h"

namespace ordal {

AmountOwed AmountStillOwed(Currency transacted, Currency original) {
  if (original.IsNegligible()) return {transacted, false};
  if (transacted.IsNegligible()) return {original, false};
  return {original - transacted, true};
}

}  // namespace ordal
