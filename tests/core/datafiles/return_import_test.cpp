#include "datafiles/return_import.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

TEST(AmountStillOwedTest, OriginalLessWhatWasPaid) {
  struct Case {
    const char* transacted;
    const char* original;
    const char* owed;
    bool partlyPaid;
  };
  const Case cases[] = {
      {"1000", "3000", "2000", true},     // partly paid: what is still owed
      {"0", "3000", "3000", false},       // nothing paid: the original
      {"150", "0", "150", false},         // no original: the amount field holds it
      {"0.0005", "3000", "3000", false},  // a transacted amount below 0.001 is none
      {"3000", "3000", "0", true},        // paid in full
      {"3500", "3000", "-500", true},     // paid more than asked
      {"0", "0", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transacted);
    const AmountOwed owed =
        AmountStillOwed(Currency::Parse(c.transacted), Currency::Parse(c.original));
    EXPECT_EQ(owed.Amount, Currency::Parse(c.owed));
    EXPECT_EQ(owed.PartlyPaid, c.partlyPaid);
  }
}

}  // namespace
}  // namespace ordal
