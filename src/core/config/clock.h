#pragma once

#include <QDate>
#include <QDateTime>
#include <QUuid>

namespace ordal {

// Today's date and the fresh GUIDs that written files carry. Everything the program writes or
// checks against the date asks here, so that a test can fix both and compare files byte for byte.
QDate Today();
// This moment; while a FixedClockScope is alive, its day at its time of day.
QDateTime Now();
QUuid NewGuid();

// While alive, Today(), Now() and NewGuid() answer the given values (tests only).
class FixedClockScope {
 public:
  FixedClockScope(QDate today, QUuid guid, QTime timeOfDay = QTime(0, 0));
  ~FixedClockScope();
  FixedClockScope(const FixedClockScope&) = delete;
  FixedClockScope& operator=(const FixedClockScope&) = delete;

 private:
  QDate previousToday_;
  QUuid previousGuid_;
  QTime previousTime_;
};

}  // namespace ordal
