#include "config/clock.h"

namespace ordal {

namespace {

// What a FixedClockScope holds the clock at; an invalid date and a null GUID mean the real ones.
struct FixedClock {
  QDate today;
  QTime time;
  QUuid guid;
};

FixedClock& fixed() {
  static FixedClock clock;
  return clock;
}

}  // namespace

QDate Today() { return fixed().today.isValid() ? fixed().today : QDate::currentDate(); }

QDateTime Now() {
  return fixed().today.isValid() ? QDateTime(fixed().today, fixed().time)
                                 : QDateTime::currentDateTime();
}

QUuid NewGuid() { return fixed().guid.isNull() ? QUuid::createUuid() : fixed().guid; }

FixedClockScope::FixedClockScope(QDate today, QUuid guid, QTime timeOfDay)
    : previousToday_(fixed().today), previousGuid_(fixed().guid), previousTime_(fixed().time) {
  fixed() = {today, timeOfDay, guid};
}

FixedClockScope::~FixedClockScope() { fixed() = {previousToday_, previousTime_, previousGuid_}; }

}  // namespace ordal
