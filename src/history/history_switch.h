#pragma once

namespace ordal {

// Whether saves add their payees to the history and checks consult it: the clerk's setting,
// kept in ordal-user.ini of the configuration folder (on unless switched off).
class HistorySwitch {
 public:
  static bool Enabled();
  static void SetEnabled(bool enabled);
};

}  // namespace ordal
