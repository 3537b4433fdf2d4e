/*
 * Checks the entries of the batch record dialog, writes the derived values into the pending
 * record, and filters typed text. CheckBatchEntries cleans the entries and stops at the first
 * failure, returning the message and the box to focus. StoreBatchEntries takes the same entries
 * and repeats the split on the tax-resident flag, so both must agree on what "Y" demands. The two
 * text filters stand apart from this: they rebuild a box's text and move the caret to match.
 */
#include "records/batch_record_checks.h"

#include "records/currency.h"
#include "records/pick_list.h"
#include "records/record_table.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

bool blank(const QString& text) { return TrimText(text).isEmpty(); }

// An empty date box counts as no date too, so that a required date cannot be stored empty.
bool noDate(const QString& digits) {
  const QString t = TrimText(digits);
  return t.isEmpty() || t == kNoDate;
}

bool validDate(const QString& digits) { return IsValidDateText(TrimText(digits).toLatin1()); }

QString codeOf(const QString& item) { return CodeOfItem(TrimText(item)); }

// One required box as data: the member pointer picks the entry, so a loop can run the checks in
// table order.
struct BlankCheck {
  int check;
  const QString BatchRecordEntries::*entry;
  const char16_t* message;
  BatchEntry focus;
};

std::optional<BatchCheckFailure> failure(int check, const QString& message, BatchEntry focus) {
  return BatchCheckFailure{check, message, focus};
}

// The plain tests come first, so IsAcceptedEmail is asked only about text with exactly one "@" and
// at least one other character.
bool acceptableEmail(const QString& email) {
  return email.count(u'@') == 1 && email.size() >= 2 && IsAcceptedEmail(ToGbk(email));
}

}  // namespace

// The clean-ups change the caller's entries even when a later check fails: a record refused at
// check 4 already has its blank amount set to "0".
std::optional<BatchCheckFailure> CheckBatchEntries(BatchRecordEntries& e) {
  using E = BatchRecordEntries;
  // 1 to 3: clean-ups; the record dialogs pass a kind other than the batch kind.
  e.name = FromGbk(NormaliseName(ToGbk(e.name), 0));
  if (blank(e.amount)) {
    e.amount = QStringLiteral("0");
  } else if (!ReadAmountText(e.amount).ok) {
    return failure(2, NotAnAmountMessage(TrimText(e.amount)), BatchEntry::Amount);
  }
  // The e-mail address is optional; a blank one passes and is left as it was.
  if (!blank(e.email)) {
    e.email = TrimText(e.email);
    if (!acceptableEmail(e.email))
      return failure(3, QStringLiteral("电子邮箱地址内容非法，请修正."), BatchEntry::Email);
  }

  static const BlankCheck kBeforeDates[] = {
      {4, &E::name, u"请输入客户姓名.", BatchEntry::Name},
      {5, &E::certificateCountry, u"请输入证件国别.", BatchEntry::CertificateCountry},
      {6, &E::certificateType, u"请输入证件类别.", BatchEntry::CertificateType},
      {7, &E::certificateNumber, u"请输入证件号码.", BatchEntry::CertificateNumber},
      {8, &E::gender, u"请输入客户性别.", BatchEntry::Gender},
      {9, &E::mobile, u"请输入手机号码.", BatchEntry::Mobile},
      {10, &E::occupation, u"请输入职业.", BatchEntry::Occupation},
  };
  for (const BlankCheck& c : kBeforeDates)
    if (blank(e.*c.entry)) return failure(c.check, QString::fromUtf16(c.message), c.focus);
  // This runs before both validity checks, so a missing expiry date is reported ahead of a wrong
  // issue date.
  if (noDate(e.expiryDate))
    return failure(11, QStringLiteral("请输入证件到期日期."), BatchEntry::ExpiryDate);
  if (!validDate(e.issueDate))
    return failure(12, QStringLiteral("证件签发日期错误."), BatchEntry::IssueDate);
  if (!validDate(e.expiryDate))
    return failure(13, QStringLiteral("证件到期日期错误."), BatchEntry::ExpiryDate);
  if (blank(e.taxResidentFlag))
    return failure(14, QStringLiteral("请输入是否为他国（地区）税收居民."),
                   BatchEntry::TaxResidentFlag);
  // The remaining checks concern only records flagged "Y"; for other flags StoreBatchEntries
  // empties the tax-residency fields, so their contents do not matter here.
  if (codeOf(e.taxResidentFlag) != u"Y") return std::nullopt;

  if (blank(e.taxCountry))
    return failure(15, QStringLiteral("请输入税收居民国（地区）."), BatchEntry::TaxCountry);
  // Either a tax number or a reason for having none is enough; when both are blank the focus goes
  // to the number.
  if (blank(e.taxNumber) && blank(e.reason))
    return failure(16, QStringLiteral("请输入未取得纳税人识别号的原因."), BatchEntry::TaxNumber);
  if (noDate(e.birthDate))
    return failure(17, QStringLiteral("请输入出生日期."), BatchEntry::BirthDate);
  if (!validDate(e.birthDate))
    return failure(18, QStringLiteral("出生日期错误."), BatchEntry::BirthDate);
  // The province is not among the required boxes, so a blank one passes.
  static const BlankCheck kResidency[] = {
      {19, &E::birthPlace, u"请输入出生地.", BatchEntry::BirthPlace},
      {20, &E::surname, u"请输入英文/拼音-姓.", BatchEntry::Surname},
      {21, &E::givenName, u"请输入英文/拼音-名.", BatchEntry::GivenName},
      {22, &E::addressCountry, u"请输入地址-国家.", BatchEntry::AddressCountry},
      {23, &E::city, u"请输入地址-市.", BatchEntry::City},
      {24, &E::address, u"请输入详细地址.", BatchEntry::Address},
  };
  for (const BlankCheck& c : kResidency)
    if (blank(e.*c.entry)) return failure(c.check, QString::fromUtf16(c.message), c.focus);
  return std::nullopt;
}

// Expects bare codes, not whole items: "CHN : 中国" would not match.
bool IsChineseIdCard(const QString& countryCode, const QString& typeCode) {
  return countryCode == u"CHN" && (typeCode == u"P01" || typeCode == u"P03");
}

// The gender digit is the last of 15 characters, but the seventeenth of 18, where a check
// character follows it. A '3' there gives 'M', a '4' gives 'F'.
std::optional<char> GenderOfIdCard(const QString& number) {
  const QString n = TrimText(number);
  QChar digit;
  if (n.size() == 15)
    digit = n[14];
  else if (n.size() == 18)
    digit = n[16];
  else
    return std::nullopt;
  if (digit >= u'0' && digit <= u'9' && (digit.unicode() - u'0') % 2 == 1) return 'M';
  return 'F';
}

QString IdCardLengthMessage() {
  return QStringLiteral("证件号码位数不正确，身份证号码位数为15或18位！");
}

const QList<QByteArray>& TaxResidencyFields() {
  static const QList<QByteArray> kFields = {"XFTCCNR", "XBTHCNR", "XADRCNR", "XNIDRSN",
                                            "XFTCIDN", "XBTHDAT", "XLSTNAM", "XFSTNAM",
                                            "XADRPVC", "XADRCTY", "XADRDTL"};
  return kFields;
}

const QList<QByteArray>& BatchDateFields() {
  static const QList<QByteArray> kFields = {"XISUDAT", "XVALDAT", "XBTHDAT"};
  return kFields;
}

// Text that is not a number, or is too large for an int, also gives 0; "20240131" gives 20240131.
int DateEntryValue(const QString& digits) {
  const QString t = TrimText(digits);
  bool ok = false;
  const int value = t.toInt(&ok);
  return ok ? value : 0;
}

// Each field is looked up by name, and a missing one throws OrdalError with that name instead of
// handing -1 to the setters.
void StoreBatchEntries(RecordTable& table, const BatchRecordEntries& e) {
  const auto field = [&table](const char* name) {
    const int index = table.FieldIndex(name);
    if (index < 0) throw OrdalError(QStringLiteral("字段 %1 不存在.").arg(QLatin1String(name)));
    return index;
  };
  const auto setText = [&](const char* name, const QString& text) {
    table.SetAsText(field(name), ToGbk(text));
  };
  // The dates go in before the flag is examined, because the birth date is also a tax-residency
  // field: for a flag other than "Y" the clearing below must come after it and win.
  table.SetAsInteger(field("XISUDAT"), DateEntryValue(e.issueDate));
  table.SetAsInteger(field("XVALDAT"), DateEntryValue(e.expiryDate));
  table.SetAsInteger(field("XBTHDAT"), DateEntryValue(e.birthDate));
  setText("XCLTGND", TrimText(e.gender).left(1));
  const QString flag = codeOf(e.taxResidentFlag);
  setText("XOTCFLG", flag);
  // A blank flag takes this branch too. The list also covers fields this function does not
  // otherwise write, such as XLSTNAM, so no earlier tax data remains.
  if (flag != u"Y") {
    for (const QByteArray& name : TaxResidencyFields()) table.SetAsText(field(name), {});
    return;
  }
  setText("XFTCCNR", codeOf(e.taxCountry));
  setText("XBTHCNR", codeOf(e.birthPlace));
  setText("XADRCNR", codeOf(e.addressCountry));
  setText("XNIDRSN", codeOf(e.reason));
  // Under "CHN" the province is a chosen item and only its code is stored; elsewhere the typed
  // text is kept. BatchDisplayText relies on the same split when it shows the field.
  setText("XADRPVC",
          codeOf(e.addressCountry) == u"CHN" ? codeOf(e.province) : TrimText(e.province));
}

namespace {

bool allowedIn(CharFilter filter, QChar c) {
  const char16_t u = c.unicode();
  if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u' ') return true;
  if (filter == CharFilter::LatinLetters) return false;
  if (u >= u'0' && u <= u'9') return true;
  return QStringView(u"()_-,./:").contains(c);
}

}  // namespace

// Builds the kept text from left to right. With LatinLetters, "a1b" and caret 2 give "ab" and
// caret 1.
FilteredText ApplyCharFilter(CharFilter filter, const QString& text, int caret) {
  FilteredText out;
  out.text.reserve(text.size());
  out.caret = caret;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // The hyphen test looks at the text kept so far, not at the input, so "- 中-" also loses its
    // last hyphen once 中 has been dropped.
    bool keep = allowedIn(filter, c);
    // "- -" is one of the forbidden combinations: its closing hyphen does not stay.
    if (keep && filter == CharFilter::LatinAddress && c == u'-' && out.text.endsWith(u"- "))
      keep = false;
    if (keep)
      out.text += c;
    else if (i < caret)
      --out.caret;
  }
  // Also brings a caret that was passed in out of range back within the text.
  out.caret = qBound(0, out.caret, int(out.text.size()));
  return out;
}

FilteredText DropWithoutGbkForm(const QString& text, int caret) {
  FilteredText out;
  out.caret = caret;
  // Text that converts as a whole is returned at once; its caret is passed through without the
  // clamp below.
  if (TryToGbk(text)) {
    out.text = text;
    return out;
  }
  out.text.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    // A character beyond the basic plane is two code units and goes as one.
    const qsizetype n =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QStringView character = QStringView(text).mid(i, n);
    if (TryToGbk(character.toString())) {
      out.text += character;
    } else {
      const QString named = FirstNonGbkCharacter(character.toString()).value_or(QString());
      if (!out.refused.contains(named)) out.refused << named;
      // The caret counts UTF-16 code units, so a dropped surrogate pair before it moves it back by
      // two: "a😀b" with caret 3 becomes "ab" with caret 1.
      for (qsizetype k = i; k < i + n; ++k)
        if (k < caret) --out.caret;
    }
    i += n;
  }
  out.caret = qBound(0, out.caret, int(out.text.size()));
  return out;
}

}  // namespace ordal
