#include "config/clock.h"

namespace ordal {

namespace {

QDate& FixedToday() {
  static QDate date;
  return date;
}

QTime& FixedTime() {
  static QTime time;
  return time;
}

QUuid& FixedGuid() {
  static QUuid guid;
  return guid;
}

}  // namespace

QDate Today() { return FixedToday().isValid() ? FixedToday() : QDate::currentDate(); }

QDateTime Now() {
  return FixedToday().isValid() ? QDateTime(FixedToday(), FixedTime())
                                : QDateTime::currentDateTime();
}

QUuid NewGuid() { return FixedGuid().isNull() ? QUuid::createUuid() : FixedGuid(); }

FixedClockScope::FixedClockScope(QDate today, QUuid guid, QTime timeOfDay)
    : previousToday_(FixedToday()), previousGuid_(FixedGuid()), previousTime_(FixedTime()) {
  FixedToday() = today;
  FixedGuid() = guid;
  FixedTime() = timeOfDay;
}

FixedClockScope::~FixedClockScope() {
  FixedToday() = previousToday_;
  FixedGuid() = previousGuid_;
  FixedTime() = previousTime_;
}

}  // namespace ordal
