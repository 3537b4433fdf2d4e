/*
 * Checks account-opening records for repeated certificate numbers, for dates out of order and, on
 * Chinese identity cards only, for expiry and age at the opening date. Run first groups the rows
 * by number, because a repeat can only be told once every record is read, and then reports row by
 * row. Dates that are missing or impossible become null dates, and the tests that need them are
 * skipped.
 */
#include "checks/opening_check.h"

#include <QHash>

#include <vector>

#include "checks/check_place.h"
#include "records/batch_record_checks.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {

namespace {

// Splits by division: 20240131 gives 2024, 1 and 31. Zero or less means no date, and an impossible
// day such as 20240230 gives an invalid QDate, so callers test isValid.
QDate dateOf(int32_t yyyymmdd) {
  if (yyyymmdd <= 0) return {};
  return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

QString shownDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Offsets are counted from 0, so in an 18-character number the year starts at 6, the month at 10
// and the day at 12: "19900307" there gives 1990-03-07.
QDate BirthDateOfIdNumber(const QString& number) {
  const QString n = TrimText(number);
  auto digits = [&](int from, int count) {
    bool ok = false;
    const int value = n.mid(from, count).toInt(&ok);
    return ok ? value : -1;
  };
  if (n.size() == 18) return QDate(digits(6, 4), digits(10, 2), digits(12, 2));
  if (n.size() == 15) {
    const int year = digits(6, 2);
    // An unreadable year has to be caught before the addition: 1900 + -1 would be 1899, a real
    // year.
    return year < 0 ? QDate() : QDate(1900 + year, digits(8, 2), digits(10, 2));
  }
  return {};
}

void OpeningCheck::Run(ImportReport& report) const {
  const int country = table_.FieldIndex("XCNRCOD");
  const int type = table_.FieldIndex("XCTFTYP");
  const int number = table_.FieldIndex("XCTFIDC");
  const int issued = table_.FieldIndex("XISUDAT");
  const int expires = table_.FieldIndex("XVALDAT");
  // The number column is required for the whole check; another column at -1 only switches off the
  // tests that use it.
  if (number < 0) return;
  const int rows = table_.RecordCount();

  QHash<QByteArray, std::vector<int>> byNumber;
  byNumber.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    // Upper case makes a number ending in "x" equal to the same one ending in "X". Blank numbers
    // stay out, so they never count as repeats of each other.
    const QByteArray key = UpperAscii(TrimText(table_.TextAt(row, number)));
    if (!key.isEmpty()) byNumber[key].push_back(row);
  }

  for (int row = 0; row < rows; ++row) {
    const QString idNumber = FromGbk(TrimText(table_.TextAt(row, number)));
    // value() returns a copy, which the const reference keeps alive for this pass of the loop; a
    // blank number gets an empty list.
    const std::vector<int>& same = byNumber.value(UpperAscii(TrimText(table_.TextAt(row, number))));
    if (same.size() > 1)
      report.AddError(CheckPlace(table_, row, number), idNumber,
                      QStringLiteral("证件号码 %1 与%2相同，同一人不能重复开户")
                          .arg(idNumber, RecordList(same, row)));

    const QDate issue = issued >= 0 ? dateOf(table_.IntegerAt(row, issued)) : QDate();
    const QDate expiry = expires >= 0 ? dateOf(table_.IntegerAt(row, expires)) : QDate();
    if (issue.isValid() && expiry.isValid() && expiry < issue)
      report.AddError(CheckPlace(table_, row, expires), shownDate(expiry),
                      QStringLiteral("证件到期日期 %1 早于签发日期 %2")
                          .arg(shownDate(expiry), shownDate(issue)));

    const bool idCard = country >= 0 && type >= 0 &&
                        IsChineseIdCard(FromGbk(UpperAscii(TrimText(table_.TextAt(row, country)))),
                                        FromGbk(UpperAscii(TrimText(table_.TextAt(row, type)))));
    if (!idCard) continue;
    // The comparison is strict: a card that expires on the opening day itself still passes.
    if (expiry.isValid() && expiry < openingDate_)
      report.AddError(CheckPlace(table_, row, expires), shownDate(expiry),
                      QStringLiteral("身份证已于 %1 到期，早于开户日期 %2")
                          .arg(shownDate(expiry), shownDate(openingDate_)));
    const QDate birth = BirthDateOfIdNumber(idNumber);
    // A birth date after the opening date is left out, so the age below is never negative.
    if (birth.isValid() && birth <= openingDate_) {
      // Takes the difference of the years, less one if the birthday is still to come. Born
      // 2008-05-20 and opening on 2024-05-19: 16 becomes 15 and is warned about; a day later it
      // stays 16.
      int age = openingDate_.year() - birth.year();
      if (openingDate_.month() < birth.month() ||
          (openingDate_.month() == birth.month() && openingDate_.day() < birth.day()))
        --age;
      if (age < kMinimumAge)
        report.AddWarning(CheckPlace(table_, row, number), idNumber, QString(),
                          QStringLiteral("按身份证号码，开户日期 %1 时年龄为 %2 岁，未满%3岁")
                              .arg(shownDate(openingDate_))
                              .arg(age)
                              .arg(kMinimumAge));
    }
  }
}

}  // namespace ordal
