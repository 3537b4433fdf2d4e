/*
 * Follows a batch record from typed entries to stored fields. Most tests start from one complete
 * set of entries, change a few and run CheckBatchEntries, which reports the first broken check
 * with its number, message and the entry to focus, and also writes cleaned values back into the
 * entries. StoreBatchEntries then puts codes, numbers and texts into the table's open record. The
 * check tests depend on process-wide configuration, so their fixture redirects it and restores it
 * afterwards; the identity card rules and the filters for typed characters need no such setup.
 */
#include "records/batch_record_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "config/app_paths.h"
#include "config/settings.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// A complete record of a tax resident elsewhere: every check passes.
BatchRecordEntries complete() {
  // Returned by value, so a test can break its own copy without affecting the next one.
  BatchRecordEntries e;
  e.name = QStringLiteral("张三");
  // Entries chosen from a list carry code, separator and name; the store tests expect just the
  // code, here CHN, in the record.
  e.certificateCountry = QStringLiteral("CHN : 中国");
  e.certificateType = QStringLiteral("P01 : 居民身份证");
  e.certificateNumber = QStringLiteral("11010519491231002X");
  e.gender = QStringLiteral("F : 女");
  e.amount = QStringLiteral("12.5");
  e.email = QStringLiteral("zhang.san@example.cn");
  e.mobile = QStringLiteral("13800000000");
  e.occupation = QStringLiteral("2-02 : 工程技术人员");
  e.issueDate = QStringLiteral("20200101");
  e.expiryDate = QStringLiteral("20400101");
  e.taxResidentFlag = QStringLiteral("Y : 是");
  e.taxCountry = QStringLiteral("USA : 美国");
  e.taxNumber = QStringLiteral("123-45-6789");
  e.birthDate = QStringLiteral("19491231");
  e.birthPlace = QStringLiteral("CHN : 中国");
  e.surname = QStringLiteral("Zhang");
  e.givenName = QStringLiteral("San");
  e.addressCountry = QStringLiteral("USA : 美国");
  e.province = QStringLiteral("California");
  e.city = QStringLiteral("San Jose");
  e.address = QStringLiteral("1 Main St.");
  // May stay empty because a tax number is given. Check 16 fails when both are missing, so a test
  // that clears the number needs a reason here.
  e.reason = QString();
  return e;
}

using Mutation = std::function<void(BatchRecordEntries&)>;

struct CheckCase {
  const char* what;
  Mutation mutate;
  // The number of the check expected to fail, which is also its place in the running order.
  int check;
  const char16_t* message;
  // The entry that the failure must name as the one to return to.
  BatchEntry focus;
};

// Blanks and a tab instead of an empty string: the checks on typed entries must treat white space
// as missing.
void setBlank(QString& s) { s = QStringLiteral("  \t"); }

// The checks in the order they run; each case breaks only its own check.
const std::vector<CheckCase>& checkCases() {
  using E = BatchRecordEntries;
  // Keep this list in ascending order of check number, because RunInOrder walks it backwards and
  // piles the changes up. Where one check has several cases, each must overwrite the same entry.
  // The order is not simply entry by entry: a missing expiry date (11) is reported before a wrong
  // issue date (12), and a wrong expiry date (13) comes after both.
  static const std::vector<CheckCase> cases = {
      {"amount not a number", [](E& e) { e.amount = QStringLiteral("12,5"); }, 2,
       u"\"12,5\" 不是有效的金额.", BatchEntry::Amount},
      {"two @", [](E& e) { e.email = QStringLiteral("a@b@c.cn"); }, 3,
       u"电子邮箱地址内容非法，请修正.", BatchEntry::Email},
      {"only @", [](E& e) { e.email = QStringLiteral(" @ "); }, 3, u"电子邮箱地址内容非法，请修正.",
       BatchEntry::Email},
      {"no @", [](E& e) { e.email = QStringLiteral("zhang.example.cn"); }, 3,
       u"电子邮箱地址内容非法，请修正.", BatchEntry::Email},
      {"rejected e-mail", [](E& e) { e.email = QStringLiteral("TEST@TEST.COM"); }, 3,
       u"电子邮箱地址内容非法，请修正.", BatchEntry::Email},
      {"name", [](E& e) { setBlank(e.name); }, 4, u"请输入客户姓名.", BatchEntry::Name},
      {"certificate country", [](E& e) { e.certificateCountry.clear(); }, 5, u"请输入证件国别.",
       BatchEntry::CertificateCountry},
      {"certificate type", [](E& e) { e.certificateType.clear(); }, 6, u"请输入证件类别.",
       BatchEntry::CertificateType},
      {"certificate number", [](E& e) { setBlank(e.certificateNumber); }, 7, u"请输入证件号码.",
       BatchEntry::CertificateNumber},
      {"gender", [](E& e) { e.gender.clear(); }, 8, u"请输入客户性别.", BatchEntry::Gender},
      {"mobile", [](E& e) { setBlank(e.mobile); }, 9, u"请输入手机号码.", BatchEntry::Mobile},
      {"occupation", [](E& e) { e.occupation.clear(); }, 10, u"请输入职业.",
       BatchEntry::Occupation},
      {"expiry not given", [](E& e) { e.expiryDate = QString(kNoDate); }, 11,
       u"请输入证件到期日期.", BatchEntry::ExpiryDate},
      {"expiry empty", [](E& e) { e.expiryDate.clear(); }, 11, u"请输入证件到期日期.",
       BatchEntry::ExpiryDate},
      {"issue date", [](E& e) { e.issueDate = QStringLiteral("20230229"); }, 12,
       u"证件签发日期错误.", BatchEntry::IssueDate},
      {"issue date incomplete", [](E& e) { e.issueDate = QStringLiteral("2023"); }, 12,
       u"证件签发日期错误.", BatchEntry::IssueDate},
      {"expiry date", [](E& e) { e.expiryDate = QStringLiteral("20401301"); }, 13,
       u"证件到期日期错误.", BatchEntry::ExpiryDate},
      {"flag", [](E& e) { e.taxResidentFlag.clear(); }, 14, u"请输入是否为他国（地区）税收居民.",
       BatchEntry::TaxResidentFlag},
      {"tax country", [](E& e) { e.taxCountry.clear(); }, 15, u"请输入税收居民国（地区）.",
       BatchEntry::TaxCountry},
      {"number and reason", [](E& e) { setBlank(e.taxNumber); }, 16,
       u"请输入未取得纳税人识别号的原因.", BatchEntry::TaxNumber},
      {"birth date not given", [](E& e) { e.birthDate = QString(kNoDate); }, 17, u"请输入出生日期.",
       BatchEntry::BirthDate},
      {"birth date", [](E& e) { e.birthDate = QStringLiteral("19490231"); }, 18, u"出生日期错误.",
       BatchEntry::BirthDate},
      {"birth place", [](E& e) { e.birthPlace.clear(); }, 19, u"请输入出生地.",
       BatchEntry::BirthPlace},
      {"surname", [](E& e) { setBlank(e.surname); }, 20, u"请输入英文/拼音-姓.",
       BatchEntry::Surname},
      {"given name", [](E& e) { setBlank(e.givenName); }, 21, u"请输入英文/拼音-名.",
       BatchEntry::GivenName},
      {"address country", [](E& e) { e.addressCountry.clear(); }, 22, u"请输入地址-国家.",
       BatchEntry::AddressCountry},
      {"city", [](E& e) { setBlank(e.city); }, 23, u"请输入地址-市.", BatchEntry::City},
      {"address", [](E& e) { setBlank(e.address); }, 24, u"请输入详细地址.", BatchEntry::Address},
  };
  return cases;
}

class BatchChecks : public ::testing::Test {
 protected:
  // The override and the reset affect the whole process. Resetting after the override keeps
  // settings read by an earlier test from being used here. A failed ASSERT in SetUp skips the test
  // body, so no check runs without its ordal.ini.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                            dir_.filePath(QStringLiteral("ordal.ini"))));
  }
  // Runs before dir_ is destroyed, so the configuration no longer points at the directory when
  // that is deleted.
  void TearDown() override {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }
  QTemporaryDir dir_;
};

TEST_F(BatchChecks, CompleteRecordPasses) {
  // A named, writable copy is needed because the check changes the entries it is given.
  BatchRecordEntries e = complete();
  EXPECT_FALSE(CheckBatchEntries(e).has_value());
}

TEST_F(BatchChecks, EachCheckHasItsMessageAndFocus) {
  for (const CheckCase& c : checkCases()) {
    // A fresh record for each case, so a failure can come from this case's change alone.
    BatchRecordEntries e = complete();
    c.mutate(e);
    const auto failure = CheckBatchEntries(e);
    // Stops the test here, since reading through an empty optional below would be undefined.
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_EQ(failure->check, c.check) << c.what;
    EXPECT_EQ(failure->message, QString::fromUtf16(c.message)) << c.what;
    EXPECT_EQ(failure->focus, c.focus) << c.what;
  }
}

// Breaking the checks from the last to the first, the lowest broken one is always reported.
TEST_F(BatchChecks, RunInOrder) {
  // The same record is kept for the whole loop and never repaired. The first pass blanks the
  // address and expects 24; the next blanks the city too and expects 23, although the address is
  // still missing.
  BatchRecordEntries e = complete();
  const auto& cases = checkCases();
  for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
    it->mutate(e);
    const auto failure = CheckBatchEntries(e);
    ASSERT_TRUE(failure.has_value()) << it->what;
    EXPECT_EQ(failure->check, it->check) << it->what;
    EXPECT_EQ(failure->message, QString::fromUtf16(it->message)) << it->what;
  }
}

TEST_F(BatchChecks, WithoutYTheResidencyChecksDoNotRun) {
  // A flag other than Y passes even when it is neither Y nor N. The entries spoiled below would
  // fail checks 15 to 18, 20 and 24 under Y.
  for (const char* flag : {"N : 否", "X : 其他"}) {
    BatchRecordEntries e = complete();
    e.taxResidentFlag = QString::fromUtf8(flag);
    e.taxCountry.clear();
    e.taxNumber.clear();
    e.birthDate = QString(kNoDate);
    e.surname.clear();
    e.address.clear();
    EXPECT_FALSE(CheckBatchEntries(e).has_value()) << flag;
  }
}

TEST_F(BatchChecks, OptionalEntries) {
  BatchRecordEntries e = complete();
  e.email.clear();
  // The issue date may be left as not given, unlike the expiry date (check 11) and, for a tax
  // resident elsewhere, the birth date (check 17).
  e.issueDate = QString(kNoDate);
  e.province.clear();
  e.amount.clear();
  e.certificateNumber = QStringLiteral("1");  // its length is not checked here
  e.taxNumber.clear();
  // Takes the place of the tax number cleared above, which satisfies check 16.
  e.reason = QStringLiteral("B : 账户持有人未能取得纳税人识别号");
  EXPECT_FALSE(CheckBatchEntries(e).has_value());
  // An empty amount is no error; it is replaced by "0" in the entries.
  EXPECT_EQ(e.amount, QStringLiteral("0"));
}

// A caller must store the entries as they are after the check, not the text read before it. In the
// name, the full-width comma, the middle dot and the ideographic full stop each become ".", and
// the e-mail loses its surrounding white space.
TEST_F(BatchChecks, CleanUpsAreWrittenBack) {
  BatchRecordEntries e = complete();
  e.name = QStringLiteral("约翰，史密斯·二世。");
  e.email = QStringLiteral("  zhang.san@example.cn\t");
  e.amount = QStringLiteral(" ");
  EXPECT_FALSE(CheckBatchEntries(e).has_value());
  EXPECT_EQ(e.name, QStringLiteral("约翰.史密斯.二世."));
  EXPECT_EQ(e.email, QStringLiteral("zhang.san@example.cn"));
  EXPECT_EQ(e.amount, QStringLiteral("0"));
}

// Country and type must both match: P01 issued in HKG does not count, nor does P02 issued in CHN.
TEST(IdCardRule, AppliesToChineseIdentityCardsAndHouseholdRegisters) {
  EXPECT_TRUE(IsChineseIdCard(QStringLiteral("CHN"), QStringLiteral("P01")));
  EXPECT_TRUE(IsChineseIdCard(QStringLiteral("CHN"), QStringLiteral("P03")));
  EXPECT_FALSE(IsChineseIdCard(QStringLiteral("CHN"), QStringLiteral("P02")));
  EXPECT_FALSE(IsChineseIdCard(QStringLiteral("HKG"), QStringLiteral("P01")));
  EXPECT_FALSE(IsChineseIdCard(QString(), QString()));
}

// An odd digit means M and an even one F, taken from the 17th of 18 characters or the last of 15.
// A letter in that place gives F, even "A" with its odd character code. After trimming, other
// lengths give no gender at all.
TEST(IdCardRule, GenderFromTheNumber) {
  struct Case {
    const char* number;
    std::optional<char> gender;
  } cases[] = {
      {"110105194912310031", 'M'},  // 17th character 3
      {"11010519491231002X", 'F'},  // 17th character 2
      {"110105491231004", 'F'},     // 15th character 4
      {"110105491231003", 'M'},     // 15th character 3
      {" 110105491231003 ", 'M'},   // trimmed
      {"11010549123100A", 'F'},     // not a digit
      {"1101051949123100", std::nullopt}, {"11010519491231003XX", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GenderOfIdCard(QString::fromLatin1(c.number)), c.gender) << c.number;
  EXPECT_EQ(IdCardLengthMessage(),
            QStringLiteral("证件号码位数不正确，身份证号码位数为15或18位！"));
}

// The new caret is the old one less the characters removed before it. In "Zh张ang" with the caret
// at 3, one of the three characters before it goes, which leaves 2; a removal after the caret does
// not move it.
TEST(CharFilter, RemovesRefusedCharactersAndMovesTheCaret) {
  struct Case {
    CharFilter filter;
    const char* in;
    int caret;
    const char* out;
    int outCaret;
  } cases[] = {
      {CharFilter::LatinLetters, "Zhang", 5, "Zhang", 5},
      {CharFilter::LatinLetters, "Zh张ang", 3, "Zhang", 2},  // typed at the caret
      {CharFilter::LatinLetters, "Zh&ang", 3, "Zhang", 2},
      {CharFilter::LatinLetters, "Mary Ann", 8, "Mary Ann", 8},
      {CharFilter::LatinLetters, "A1<*#.b", 7, "Ab", 2},
      {CharFilter::LatinLetters, "ab张", 1, "ab", 1},  // removed after the caret
      {CharFilter::LatinAddress, "No. 5 (East), A_b-c/d:e", 23, "No. 5 (East), A_b-c/d:e", 23},
      {CharFilter::LatinAddress, "AB-", 3, "AB-", 3},
      {CharFilter::LatinAddress, "AB- ", 4, "AB- ", 4},
      {CharFilter::LatinAddress, "AB- -", 5, "AB- ", 4},
      {CharFilter::LatinAddress, "x- -y- -", 8, "x- y- ", 6},  // pasted: each one goes
      {CharFilter::LatinAddress, "a&&#b/*c<d", 10, "ab/cd", 5},
      {CharFilter::LatinAddress, "路1号", 3, "1", 1},
      {CharFilter::LatinAddress, "", 0, "", 0},
  };
  for (const Case& c : cases) {
    // LatinAddress also refuses a hyphen that follows a hyphen and a blank. In "x- -y- -" the
    // second and fourth hyphens go, giving "x- y- " and moving the caret from 8 to 6, while the
    // hyphen right after y stays.
    const FilteredText f = ApplyCharFilter(c.filter, QString::fromUtf8(c.in), c.caret);
    EXPECT_EQ(f.text, QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(f.caret, c.outCaret) << c.in;
  }
}

// Carets count UTF-16 code units, so an emoji weighs two: in "张", emoji, "三" a caret at 3 moves to
// 1. Both halves must go together, or a lone half would remain in the text.
TEST(DropWithoutGbkForm, RemovesWhatTheFilesCannotHold) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two code units
  const QString hangul = QString::fromUtf8("\xED\x95\x9C");
  // A refused character is reported as itself followed by its code point. The list keeps the order
  // of first appearance, so emoji, hangul, emoji yields two entries.
  const QString e = QStringLiteral("😀 (U+1F600)"), h = QStringLiteral("한 (U+D55C)");
  struct Case {
    QString in;
    int caret;
    QString out;
    int outCaret;
    QStringList refused;
  } cases[] = {
      {QStringLiteral("张三 No.5"), 3, QStringLiteral("张三 No.5"), 3, {}},
      {QStringLiteral("张") + emoji + QStringLiteral("三"), 3, QStringLiteral("张三"), 1, {e}},
      {QStringLiteral("a") + hangul + QStringLiteral("b"), 2, QStringLiteral("ab"), 1, {h}},
      {emoji + QStringLiteral("ab"), 4, QStringLiteral("ab"), 2, {e}},
      {QStringLiteral("ab") + emoji, 1, QStringLiteral("ab"), 1, {e}},  // removed after the caret
      {emoji + hangul + emoji, 5, QString(), 0, {e, h}},                // each named once
      {QString(QChar(0xD800)) + QStringLiteral("x"),
       2,
       QStringLiteral("x"),
       1,
       {QString(QChar(0xD800)) + QStringLiteral(" (U+D800)")}},  // lone half
      {QString(), 0, QString(), 0, {}},
  };
  for (const Case& c : cases) {
    const FilteredText f = DropWithoutGbkForm(c.in, c.caret);
    EXPECT_EQ(f.text, c.out) << c.in.toStdString();
    EXPECT_EQ(f.caret, c.outCaret) << c.in.toStdString();
    EXPECT_EQ(f.refused, c.refused) << c.in.toStdString();
  }
}

TEST_F(BatchChecks, AmountsAsPeopleWriteThem) {
  // Grouping commas, a currency sign, full-width digits and a minus sign are accepted. The comma
  // in "12,5" from the case list groups no thousands and is refused.
  for (const char16_t* amount : {u"1,000", u"￥1,200.50", u"１２", u"-5"}) {
    BatchRecordEntries e = complete();
    e.amount = QString::fromUtf16(amount);
    EXPECT_FALSE(CheckBatchEntries(e).has_value()) << e.amount.toStdString();
  }
}

// The character that GBK lacks must make the amount invalid. Dropping it quietly would leave "1",
// a different amount that passes.
TEST_F(BatchChecks, AmountWithoutGbkFormIsNoNumber) {
  BatchRecordEntries e = complete();
  e.amount = QStringLiteral("1") + QString::fromUtf8("\xF0\x9F\x98\x80");
  const auto failure = CheckBatchEntries(e);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->check, 2);
  EXPECT_EQ(failure->focus, BatchEntry::Amount);
}

class StoreEntries : public ::testing::Test {
 protected:
  // Leaves a record appended but not posted, so StoreBatchEntries has an open record to write
  // into. The residency fields start with "X" to show whether old contents are overwritten;
  // XBTHDAT is left out because it holds a number, and stays null.
  void SetUp() override {
    DefineBatchLaiPanTable(table_);
    table_.Open();
    table_.Append();
    // What the hidden panel might still hold.
    for (const QByteArray& name : TaxResidencyFields())
      if (name != "XBTHDAT") table_.SetAsText(table_.FieldIndex(name), "X");
  }
  QByteArray text(const char* field) const { return table_.AsText(table_.FieldIndex(field)); }
  RecordTable table_;
};

TEST_F(StoreEntries, DatesAsNumbersAndTheResidencyCodes) {
  BatchRecordEntries e = complete();
  e.issueDate = QString(kNoDate);
  e.addressCountry = QStringLiteral("CHN : 中国");
  e.province = QStringLiteral("440000 : 广东省");
  e.reason = QStringLiteral("A : 居民国（地区）不发放纳税人识别号");
  StoreBatchEntries(table_, e);
  // Posting is done here by the test; the other store tests read the values back while the record
  // is still open.
  table_.Post();
  EXPECT_EQ(table_.AsInteger(table_.FieldIndex("XISUDAT")), 0);
  // A date not given is written as 0, which differs from a field never set: the batch display
  // shows 0 as 0000-00-00 and null as nothing.
  EXPECT_FALSE(table_.IsNull(table_.FieldIndex("XISUDAT")));
  EXPECT_EQ(table_.AsInteger(table_.FieldIndex("XVALDAT")), 20400101);
  EXPECT_EQ(table_.AsInteger(table_.FieldIndex("XBTHDAT")), 19491231);
  EXPECT_EQ(text("XCLTGND"), "F");
  EXPECT_EQ(text("XOTCFLG"), "Y");
  EXPECT_EQ(text("XFTCCNR"), "USA");
  EXPECT_EQ(text("XBTHCNR"), "CHN");
  EXPECT_EQ(text("XADRCNR"), "CHN");
  EXPECT_EQ(text("XADRPVC"), "440000");
  EXPECT_EQ(text("XNIDRSN"), "A");
}

// The address country is USA here, so the province is kept as typed apart from the outer blanks,
// with no code split off. The empty reason must replace the "X" from SetUp.
TEST_F(StoreEntries, ProvinceTextOutsideChina) {
  BatchRecordEntries e = complete();
  e.province = QStringLiteral("  California ");
  StoreBatchEntries(table_, e);
  EXPECT_EQ(text("XADRPVC"), "California");
  EXPECT_EQ(text("XNIDRSN"), "");
}

TEST_F(StoreEntries, ElevenResidencyFieldsClearedWithoutY) {
  for (const char* flag : {"N : 否", ""}) {
    // The entries still hold a full set of residency data, so the store must leave them out by the
    // flag and not merely copy empty entries.
    BatchRecordEntries e = complete();
    e.taxResidentFlag = QString::fromUtf8(flag);
    StoreBatchEntries(table_, e);
    // Pins the size of the list, because the loop below would not notice a field missing from it.
    ASSERT_EQ(TaxResidencyFields().size(), 11);
    for (const QByteArray& name : TaxResidencyFields())
      EXPECT_TRUE(table_.AsText(table_.FieldIndex(name)).isEmpty()) << name.constData();
    // Null and not 0, so the birth date counts as absent, unlike the issue date stored as 0 above.
    EXPECT_TRUE(table_.IsNull(table_.FieldIndex("XBTHDAT")));
    EXPECT_EQ(text("XOTCFLG"), QByteArray(flag).left(1));
    // The expiry date belongs to the certificate and must survive the clearing.
    EXPECT_EQ(table_.AsInteger(table_.FieldIndex("XVALDAT")), 20400101);
  }
}

}  // namespace
}  // namespace ordal
