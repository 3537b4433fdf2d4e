#pragma once

#include <QString>
#include <QUuid>

#include <optional>

#include "records/currency.h"
#include "records/header_values.h"
#include "text/gbk.h"

namespace ordal {

// The rules of a payroll (kind 0) or withholding (kind 1) document that need no window: the
// header check, the SMS text, the record check and what a save writes.

// The SMS text holds at most this many GBK bytes: ten Chinese characters.
inline constexpr int kSmsMaxBytes = 20;

// The controls of the document's header, named so a check can say where the focus goes.
enum class LaiPanControl { None, CnvNbr, CnvNam, CcyNbr, Year, EacNam, EacNbr, TrxAmt };

// What the header controls hold, as a person sees them.
struct PayrollHeaderInput {
  int Kind = 0;  // 0 payroll, 1 withholding
  int RecordCount = 0;
  QString AgreementNo;       // the agreement box's text
  QString Description;       // 协议说明
  QString CurrencyItem;      // the currency box's item ("10 : 人民币")
  QString Period;            // the period box's digits, yyyymm
  QString BatchDescription;  // 批次描述
  QString Sms;               // 短信内容
};

struct CheckFailure {
  QString Message;
  LaiPanControl Control = LaiPanControl::None;
};

// The first reason the header cannot be saved; nullopt when it can.
std::optional<CheckFailure> ValidateHeader(const PayrollHeaderInput& header);

// "代发" or "代扣".
QString KindWord(int kind);
// The hint under the SMS box.
QString SmsHint(int kind);
// The SMS preview with the text in full-width brackets after the company's short name.
QString SmsPreview(int kind, const QString& sms);
// What may stay of an SMS text: its two-byte GBK characters only, as many as fit maxBytes.
QString FilterSmsText(const QString& text, int maxBytes = kSmsMaxBytes);

// The header values the controls give, in file order, up to the totals and time stamp that
// saving adds; the period's characters 1-4 are the year, 5-6 the month.
HeaderValues PayrollHeaderLines(const PayrollHeaderInput& header);
// A time stamp's form: the GUID braced and in upper case.
QByteArray BracedUpperGuid(const QUuid& id);

// Whether a save has to write the file: a document opened from a current-version file, not
// changed since, whose agreement key is still the one it was read with, need not.
bool SaveNeedsWriting(bool isNewFile, bool isModified, const QByteArray& key,
                      const QByteArray& fileKey, int currentVersion, int loadedVersion);

// One record as the record dialog holds it; the check normalises the name in place.
struct PayrollRecordInput {
  GbkString Name;
  GbkString Account;
  Currency Amount;
};

enum class RecordVerdict { Accepted, Refused, AskNonDigitAccount };

struct RecordCheck {
  RecordVerdict Verdict = RecordVerdict::Accepted;
  QString Message;  // the information box of a refusal, or the question
  LaiPanControl Control = LaiPanControl::None;
};

// The record check of 确定 for a data kind (0, 1): name normalised, then the first missing
// value refuses the record (a negative amount with AmountNotPositiveMessage, as an import
// does); an account that is not all digits asks whether to change it.
RecordCheck CheckLaiPanRecord(PayrollRecordInput& record, int fileKind);

}  // namespace ordal
