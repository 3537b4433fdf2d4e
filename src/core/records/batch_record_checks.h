#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ordal {

class RecordTable;

// The boxes of the batch account-opening record dialog, in the order they stand.
enum class BatchEntry {
  Name,
  CertificateCountry,
  CertificateType,
  CertificateNumber,
  Gender,
  Amount,
  Email,
  Mobile,
  OccupationCategory,
  Occupation,
  IssueDate,
  ExpiryDate,
  TaxResidentFlag,
  TaxCountry,
  TaxNumber,
  BirthDate,
  BirthPlace,
  Surname,
  GivenName,
  AddressCountry,
  Province,
  City,
  Address,
  Reason,
};

// What the dialog's boxes show, as a person sees it: text boxes their text, code boxes the
// chosen item ("CHN : 中国", empty for none), date boxes their eight digits yyyymmdd.
struct BatchRecordEntries {
  QString name;
  QString certificateCountry;
  QString certificateType;
  QString certificateNumber;
  QString gender;
  QString amount;
  QString email;
  QString mobile;
  QString occupation;
  QString issueDate;
  QString expiryDate;
  QString taxResidentFlag;
  QString taxCountry;
  QString taxNumber;
  QString birthDate;
  QString birthPlace;
  QString surname;
  QString givenName;
  QString addressCountry;
  QString province;  // the chosen item under "CHN", else the typed text
  QString city;
  QString address;
  QString reason;
};

// "00000000": a date box with no date.
inline constexpr QLatin1String kNoDate("00000000");

struct BatchCheckFailure {
  int check = 0;  // 1 to 24 in the order they run
  QString message;
  BatchEntry focus = BatchEntry::Name;
};

// The checks of 确定 in their order. The clean-ups write back into `entries`: the name
// normalised, a blank amount made "0", the e-mail address trimmed. The first failure is
// returned; nullopt when the record may be stored. A non-blank amount that is not a number
// fails check 2 with NotAnAmountMessage. Throws OrdalError when the rejected e-mail
// addresses cannot be read.
std::optional<BatchCheckFailure> CheckBatchEntries(BatchRecordEntries& entries);

// Whether the identity card rule applies: certificate country "CHN", type "P01" or "P03".
bool IsChineseIdCard(const QString& countryCode, const QString& typeCode);
// The gender the trimmed number gives: 'M' for an odd gender digit, 'F' for an even one or a
// character that is not a digit; nullopt when the number has neither 15 nor 18 characters.
std::optional<char> GenderOfIdCard(const QString& number);
QString IdCardLengthMessage();

// The eleven tax-residency fields that a record whose flag is not "Y" holds empty.
const QList<QByteArray>& TaxResidencyFields();

// The three date fields (XISUDAT, XVALDAT, XBTHDAT): whole numbers yyyymmdd, 0 for none.
const QList<QByteArray>& BatchDateFields();

// A date box's digits as the number its field stores: "00000000" and empty give 0.
int DateEntryValue(const QString& digits);

// Writes what 确定 stores beyond the bound boxes into the pending record: the three dates as
// numbers, the gender's first character, the flag's code, and either the tax-residency codes
// and province (flag "Y") or empty tax-residency fields.
void StoreBatchEntries(RecordTable& table, const BatchRecordEntries& entries);

// Character filters of the tax-residency boxes.
enum class CharFilter {
  LatinLetters,  // A-Z, a-z and the space
  LatinAddress,  // the same, digits and ( ) _ - , . / : ; "- -" loses its last hyphen
};

struct FilteredText {
  QString text;
  int caret = 0;
  QStringList refused;  // DropWithoutGbkForm: each character removed, once, as "😀 (U+1F600)"
};

// The text with every character the filter refuses removed; the caret moves back by one for
// each character removed before it.
FilteredText ApplyCharFilter(CharFilter filter, const QString& text, int caret);

// The text without the characters that have no GBK form (the files cannot hold them); the
// caret moves back by one position for each one removed before it. `refused` names them, for
// the message that tells the person (RefusedCharactersMessage).
FilteredText DropWithoutGbkForm(const QString& text, int caret);

}  // namespace ordal
