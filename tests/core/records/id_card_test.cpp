/*
 * Checks the validation of 18-character identity card numbers. The last character is computed from
 * the first seventeen digits, and CheckIdCard18 judges the characters, the birth date and that
 * last character, reporting one problem that IdCardProblemText turns into a message. The rule is
 * tested twice: against fixed numbers and against a separately written sum over generated ones.
 */
#include "records/id_card.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

// A fixed date keeps the "after today" case stable: 20270101 is one day later.
const QDate kToday(2026, 12, 31);

// For 11010519491231002 the weighted sum is 167, which is 2 mod 11. The last character must bring
// the total to 1 mod 11, so it counts 10 and is written X.
TEST(IdCardCheckCharacter, Mod11_2OverTheFirstSeventeenDigits) {
  struct Case {
    const char* first17;
    char16_t check;
  } cases[] = {
      {"11010519491231002", u'X'},                               // the example of the standard
      {"44030419900101001", u'1'}, {"00000000000000000", u'1'},  // sum 0
      {"11010119900307787", u'0'}, {"44052418800101001", u'4'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdCardCheckCharacter(QString::fromLatin1(c.first17)), QChar(c.check)) << c.first17;
}

TEST(IdCardCheckCharacter, NullWhenNotSeventeenDigits) {
  EXPECT_TRUE(IdCardCheckCharacter(u"1101051949123100").isNull());
  EXPECT_TRUE(IdCardCheckCharacter(u"110105194912310021").isNull());
  EXPECT_TRUE(IdCardCheckCharacter(u"1101051949123100A").isNull());
  EXPECT_TRUE(IdCardCheckCharacter(u"").isNull());
}

// Every check character must be the one for which the weighted sum over all 18 positions
// (X counting 10, weight of the last position 1) is 1 mod 11: an independent statement of
// the rule.
TEST(IdCardCheckCharacter, WholeNumberSumsToOneModEleven) {
  for (int seed = 0; seed < 2000; ++seed) {
    QString first17;
    // Unsigned arithmetic wraps by definition, so the digits are the same on every run and a
    // failure can be repeated.
    unsigned v = 2654435761u * unsigned(seed + 1);
    for (int i = 0; i < 17; ++i) {
      first17 += QChar(u'0' + (v % 10));
      v = v * 1103515245u + 12345u;
    }
    const QChar check = IdCardCheckCharacter(first17);
    ASSERT_FALSE(check.isNull());
    int sum = check == u'X' ? 10 : check.unicode() - u'0';
    // The weight at index i is 2^(17-i) mod 11, running from 7 at index 0 to 2 at index 16.
    for (int i = 0; i < 17; ++i) sum += (first17[i].unicode() - u'0') * ((1 << (17 - i)) % 11);
    EXPECT_EQ(sum % 11, 1) << first17.toStdString();
  }
}

// The order of the checks shows where a number has two faults. The 30 February number has the
// weighted sum 240, which calls for 3 and not X, yet BirthDate is reported. X is accepted in
// either case but just in the last place, so "XX" at the end is a character problem. Other
// lengths, the empty text included, yield None, which therefore doesn't prove that a number is
// valid.
TEST(CheckIdCard18, Problems) {
  struct Case {
    const char* number;
    IdCardProblem problem;
  } cases[] = {
      {"11010519491231002X", IdCardProblem::None},
      {"11010519491231002x", IdCardProblem::None},
      {"110101199003077870", IdCardProblem::None},
      {"110105194912310021", IdCardProblem::CheckCharacter},
      {"110101199003077878", IdCardProblem::CheckCharacter},
      {"11010119900230787X", IdCardProblem::BirthDate},  // 30 February
      {"110101189912317874", IdCardProblem::BirthDate},  // before 1900
      {"110101202701017874", IdCardProblem::BirthDate},  // after today
      {"11010519491331002X", IdCardProblem::BirthDate},  // month 13
      {"1101051949123100XX", IdCardProblem::Characters},
      {"11010519491231002Y", IdCardProblem::Characters},
      {"A1010519491231002X", IdCardProblem::Characters},
      {"110105491231002", IdCardProblem::None},   // 15 characters: not judged
      {"1101051949123100", IdCardProblem::None},  // 16 characters: not judged
      {"", IdCardProblem::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckIdCard18(QString::fromLatin1(c.number), kToday), c.problem) << c.number;
}

TEST(CheckIdCard18, TextsForEveryProblem) {
  EXPECT_TRUE(IdCardProblemText(IdCardProblem::None).isEmpty());
  EXPECT_EQ(IdCardProblemText(IdCardProblem::CheckCharacter),
            QStringLiteral("身份证号码校验位错误，请核对。"));
  EXPECT_EQ(IdCardProblemText(IdCardProblem::BirthDate),
            QStringLiteral("身份证号码中的出生日期无效，请核对。"));
  EXPECT_FALSE(IdCardProblemText(IdCardProblem::Characters).isEmpty());
}

}  // namespace
}  // namespace ordal
