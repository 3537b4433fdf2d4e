#pragma once

#include "porting/kovra_format.h"

namespace ordal {

class PortFormat;

// The Shenzhen Mobile withholding pair: the fixed-width Kovra summary with a 47-byte detail
// record whose name is also the record's text. It shares the Kovra pair's workers: the
// import and the "_H" answer differ only in the detail layout and the summary's type test.
class MobileFormat : public KovraFormat {
 public:
  MobileFormat();

  static const PortFormat& Port();

  bool ReadMobile() { return ReadFixed(); }
  bool AnswerMobile() { return AnswerFixed(); }
};

inline constexpr KovraDetailLayout kMobileDetailLayout{47, 11, 11, 13, 34, 46};

}  // namespace ordal
