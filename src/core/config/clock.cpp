#include "config/clock.h"

namespace ordal {

namespace {

QDate& FixedToday() {
  static QDate date;
  return date;
}

QUuid& FixedGuid() {
  static QUuid guid;
  return guid;
}

}  // namespace

QDate Today() { return FixedToday().isValid() ? FixedToday() : QDate::currentDate(); }

QUuid NewGuid() { return FixedGuid().isNull() ? QUuid::createUuid() : FixedGuid(); }

FixedClockScope::FixedClockScope(QDate today, QUuid guid)
    : previousToday_(FixedToday()), previousGuid_(FixedGuid()) {
  FixedToday() = today;
  FixedGuid() = guid;
}

FixedClockScope::~FixedClockScope() {
  FixedToday() = previousToday_;
  FixedGuid() = previousGuid_;
}

}  // namespace ordal
