/*
 * Holds the checks and texts of payroll and withholding documents apart from any window.
 * ValidateHeader and CheckLaiPanRecord stop at the first problem and return its message with the
 * control concerned, so the order of their tests decides what the person sees first.
 * PayrollHeaderLines builds the header without checking it, so ValidateHeader should have passed
 * before.
 */
#include "records/payroll_checks.h"

#include "records/pick_list.h"
#include "records/value_checks.h"

namespace ordal {

std::optional<CheckFailure> ValidateHeader(const PayrollHeaderInput& header) {
  if (header.RecordCount <= 0)
    return CheckFailure{QStringLiteral("没有数据."), LaiPanControl::None};
  if (TrimText(header.AgreementNo).isEmpty())
    return CheckFailure{QStringLiteral("没有指定协议号."), LaiPanControl::CnvNbr};
  if (TrimText(header.Description).isEmpty())
    return CheckFailure{QStringLiteral("没有指定协议说明."), LaiPanControl::CnvNam};
  if (CodeOfItem(header.CurrencyItem).isEmpty())
    return CheckFailure{QStringLiteral("没有指定币种."), LaiPanControl::CcyNbr};
  // Only the length is tested here: six characters, not that they are digits or a real month.
  if (TrimText(header.Period).size() != 6) {
    return CheckFailure{header.Kind == 1 ? QStringLiteral("没有指定代扣年月.")
                                         : QStringLiteral("没有指定代发年月."),
                        LaiPanControl::Year};
  }
  return std::nullopt;
}

QString KindWord(int kind) { return kind == 1 ? QStringLiteral("代扣") : QStringLiteral("代发"); }

QString SmsHint(int kind) {
  return QStringLiteral("注：请填写%1内容（只能输入汉字），是否发送短信，以协议约定为准。")
      .arg(KindWord(kind));
}

QString SmsPreview(int kind, const QString& sms) {
  const QString word = kind == 1 ? QStringLiteral("扣款代扣类型") : QStringLiteral("入账代发种类");
  // An empty text drops the brackets as well, so the preview shows no empty pair.
  const QString part =
      sms.isEmpty() ? QString() : QStringLiteral("（") + sms + QStringLiteral("）");
  return QStringLiteral("短信预览：您账户XXXX于X月X日%1（单位简称）%2，币种XXXX").arg(word, part);
}

QString FilterSmsText(const QString& text, int maxBytes) {
  QString kept;
  int bytes = 0;
  // Characters outside the basic plane come as surrogate pairs: neither half has a GBK form.
  for (const QChar c : text) {
    if (c.unicode() <= 128) continue;
    const std::optional<GbkString> gbk = TryToGbk(QString(c));
    // Keeps only characters that take exactly two bytes, which is why the count below can go up by
    // two.
    if (!gbk || gbk->size() != 2) continue;
    // With maxBytes 20 the tenth character is taken at 18 bytes and the loop stops at 20; an odd
    // limit of 5 keeps two characters.
    if (bytes > maxBytes - 2) break;
    kept.append(c);
    bytes += 2;
  }
  return kept;
}

QByteArray BracedUpperGuid(const QUuid& id) {
  return id.toString(QUuid::WithBraces).toUpper().toLatin1();
}

HeaderValues PayrollHeaderLines(const PayrollHeaderInput& header) {
  HeaderValues values;
  auto add = [&values](const char* name, const QByteArray& value) {
    values.AddLine(QByteArray(name) + '=' + value);
  };
  add("CnvNbr", ToGbk(header.AgreementNo));
  add("CnvNam", ToGbk(header.Description));
  add("CcyNbr", ToGbk(CodeOfItem(header.CurrencyItem)));
  add("Year", ToGbk(header.Period.left(4)));
  // The period "202403" gives Year=2024 and Month=03, with the leading zero kept.
  add("Month", ToGbk(header.Period.mid(4, 2)));
  add("PayRmk", ToGbk(TrimText(header.BatchDescription)));
  add("Special", ToGbk(TrimText(header.Sms)));
  return values;
}

bool SaveNeedsWriting(bool isNewFile, bool isModified, const QByteArray& key,
                      const QByteArray& fileKey, int currentVersion, int loadedVersion) {
  // A file loaded from an older version is written even when unchanged; one with an equal or
  // higher version number is not written on that account.
  return isNewFile || isModified || key != fileKey || currentVersion - loadedVersion >= 1;
}

RecordCheck CheckLaiPanRecord(PayrollRecordInput& record, int fileKind) {
  // Written back to the caller's record before any test, so the name stays normalised even when
  // the record is refused.
  record.Name = NormaliseName(record.Name, fileKind);
  if (TrimText(record.Name).isEmpty())
    return {RecordVerdict::Refused, QStringLiteral("请输入户名."), LaiPanControl::EacNam};
  if (TrimText(record.Account).isEmpty())
    return {RecordVerdict::Refused, QStringLiteral("请输入账号."), LaiPanControl::EacNbr};
  // Negative and zero amounts are both refused but have different messages, hence two tests.
  if (record.Amount < Currency())
    return {RecordVerdict::Refused, AmountNotPositiveMessage(), LaiPanControl::TrxAmt};
  if (record.Amount == Currency())
    return {RecordVerdict::Refused, QStringLiteral("请输入金额."), LaiPanControl::TrxAmt};
  // Comes last because it only asks: by then the required values are present, and the caller can
  // still accept the record.
  if (!IsAllDigits(record.Account)) {
    return {RecordVerdict::AskNonDigitAccount, QStringLiteral("账号字段有非数字字符，是否修改？"),
            LaiPanControl::EacNbr};
  }
  return {};
}

}  // namespace ordal
