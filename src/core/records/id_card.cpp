/*
 * Checks an 18-character identity number in stages: characters first, then the birth date, then
 * the check character. The order matters, as the later stages do arithmetic on characters the
 * first has proved to be digits.
 */
#include "records/id_card.h"

namespace ordal {

namespace {

bool allDigits(QStringView text) {
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

QChar IdCardCheckCharacter(QStringView first17) {
  if (first17.size() != 17 || !allDigits(first17)) return QChar();
  // Weight of position i (from the left, 0-based) is 2^(17 - i) mod 11.
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char16_t kCheck[11] = {u'1', u'0', u'X', u'9', u'8', u'7',
                                          u'6', u'5', u'4', u'3', u'2'};
  int sum = 0;
  // Sixteen zeros and a final 1 give the sum 2, and remainder 2 selects 'X'.
  for (int i = 0; i < 17; ++i) sum += (first17[i].unicode() - u'0') * kWeights[i];
  return QChar(kCheck[sum % 11]);
}

IdCardProblem CheckIdCard18(QStringView number, const QDate& today) {
  if (number.size() != 18) return IdCardProblem::None;
  const QStringView first17 = number.first(17);
  // Raised to upper case once here, so that a lower-case x passes both the character test and the
  // comparison with the computed 'X'.
  const QChar last = number[17].toUpper();
  if (!allDigits(first17) || !((last >= u'0' && last <= u'9') || last == u'X'))
    return IdCardProblem::Characters;
  const QDate birth(number.mid(6, 4).toInt(), number.mid(10, 2).toInt(), number.mid(12, 2).toInt());
  // An invalid `today` switches off only the test for future dates; the calendar and the year 1900
  // still apply.
  if (!birth.isValid() || birth.year() < 1900 || (today.isValid() && birth > today))
    return IdCardProblem::BirthDate;
  if (IdCardCheckCharacter(first17) != last) return IdCardProblem::CheckCharacter;
  return IdCardProblem::None;
}

QString IdCardProblemText(IdCardProblem problem) {
  switch (problem) {
    case IdCardProblem::None:
      break;
    case IdCardProblem::Characters:
      return QStringLiteral("身份证号码的前17位应为数字，最后一位应为数字或X，请核对。");
    case IdCardProblem::BirthDate:
      return QStringLiteral("身份证号码中的出生日期无效，请核对。");
    case IdCardProblem::CheckCharacter:
      return QStringLiteral("身份证号码校验位错误，请核对。");
  }
  return QString();
}

}  // namespace ordal
