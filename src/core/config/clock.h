#pragma once

#include <QDate>
#include <QUuid>

namespace ordal {

// Today's date and the fresh GUIDs that written files carry. Everything the program writes or
// checks against the date asks here, so that a test can fix both and compare files byte for byte.
QDate Today();
QUuid NewGuid();

// While alive, Today() and NewGuid() answer the given values (tests only).
class FixedClockScope {
 public:
  FixedClockScope(QDate today, QUuid guid);
  ~FixedClockScope();
  FixedClockScope(const FixedClockScope&) = delete;
  FixedClockScope& operator=(const FixedClockScope&) = delete;

 private:
  QDate previousToday_;
  QUuid previousGuid_;
};

}  // namespace ordal
