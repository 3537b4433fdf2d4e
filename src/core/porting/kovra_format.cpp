/*
 * Imports payment orders written as a summary and a detail, and writes the answer that tells how
 * the bank settled them, in three forms: fixed-width text, variable-length text and dBase tables.
 * DoRead and DoWrite choose the function by KovraForm and settle Status afterwards. An import
 * reads the summary first, stages the detail's records through takePayee and then reports the
 * taken rows and their total. An answer matches the source records against two return tables,
 * succeeded in PrimaryTable and failed in SecondaryTable, with Used marks that keep a row from
 * answering twice, and saves both files together.
 */
#include "porting/kovra_format.h"
#include "config/clock.h"
#include "files/whole_file.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "datafiles/port_format.h"
#include "feedback/progress.h"
#include "files/safe_save_group.h"
#include "porting/dbf_format.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_table_editor.h"
#include "porting/kovra_line.h"
#include "porting/kovra_return_cursor.h"
#include "porting/shenzhen_command.h"
#include "porting/shenzhen_definition.h"
#include "porting/staged_rows.h"
#include "porting/text_lines.h"
#include "records/code_tables.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Length in bytes of a fixed-width summary. The last field, the answer date, takes bytes 83 to 90
// counted from 0, so the record must be at least this long before AnswerFixed fills it in.
constexpr int kSummaryLength = 91;
constexpr int64_t kCloseEnough = 10;  // 0.001 in ten-thousandths

const QByteArray kBankTypes = QByteArrayLiteral("KOVRABBKTYP");
const QByteArray kErrorCodes = QByteArrayLiteral("KOVRAERRCODE");
const QByteArray kOwnBank = QByteArrayLiteral("09");

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

[[noreturn]] void raise(const QString& message) { throw OrdalError(message); }

// The form's import and answer; the DBF form's filter differs by direction.
PortCommand command(uint8_t form, PortDirection direction) {
  // Rows follow the numeric value of the form, columns the direction: the import first, then the
  // answer. A new form needs a row in both arrays and a larger bound in the clamp below.
  static const char* const names[3][2] = {{"miKovraTo", "miToKovra"},
                                          {"miKovraDelTo", "miToKovraDel"},
                                          {"miKovraDBFTo", "miToKovraDBF"}};
  static const char* const captions[3][2] = {{"从Kovra导入...", "导出到Kovra..."},
                                             {"从Kovra变长导入...", "导出到Kovra变长..."},
                                             {"从DBF导入...", "导出到DBF..."}};
  // Keeps the index inside the arrays: a form beyond the last one gets the DBF names and filter
  // here, although DoRead and DoWrite refuse it.
  form = std::min<uint8_t>(form, kKovraDbf);
  const bool reading = direction == PortDirection::Import;
  PortCommand c = ShenzhenCommand(direction, reading ? 0 : 1,
                                  {names[form][0], captions[form][0], "读取Kovra文件"},
                                  {names[form][1], captions[form][1], "选择原始Kovra来盘文件"});
  switch (form) {
    case kKovraFixed:
      c.Filter = u("Kovra汇总文件(*.ttl)|*.ttl");
      c.DefaultExtension = QStringLiteral(".ttl");
      break;
    case kKovraVariable:
      c.Filter = u("Kovra变长汇总文件(*.txt)|*.txt");
      c.DefaultExtension = QStringLiteral(".txt");
      break;
    default:
      c.Filter = reading ? u("DBF文件(*.dbf)|*.dbf") : u("KovraDBF汇总文件(*.dbf)|*.dbf");
      c.DefaultExtension = QStringLiteral(".dbf");
      break;
  }
  c.FolderMode = true;
  c.SetsHeader = reading;
  return c;
}

PortFormat::Definition kovraDefinition(uint8_t form, const char* name, const char* shortName) {
  // The factory makes a fresh KovraFormat for a run and ignores the direction, because one object
  // serves both through DoRead and DoWrite. The form is captured by value, since the definition
  // outlives this call.
  return ShenzhenDefinition(u(name), QLatin1String(shortName), command(form, PortDirection::Import),
                            command(form, PortDirection::Export),
                            [form](PortDirection, uint8_t, const PortSettings&) {
                              auto op = std::make_unique<KovraFormat>();
                              op->KovraForm = form;
                              return std::unique_ptr<FileFormat>(std::move(op));
                            });
}

// Removes trailing 0x20 bytes alone. Leading blanks and tabs stay, so the result still begins at
// the field's first byte.
QByteArray trimTrailingBlanks(QByteArray text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  text.truncate(end);
  return text;
}

// A fixed-width record: a short line reads as blanks.
QByteArray fixedRecord(QByteArrayView line, int length) {
  // The result has exactly `length` bytes: a longer line loses its tail and a shorter one is
  // padded. The callers rely on this when they index the record directly, as with the flag byte of
  // a detail line.
  QByteArray record = line.first(std::min<qsizetype>(line.size(), length)).toByteArray();
  if (record.size() < length) record.append(QByteArray(length - record.size(), ' '));
  return record;
}

// A count of records: digits with an optional plus sign, blanks around allowed.
std::optional<int64_t> wholeNumber(const QByteArray& text) {
  QByteArray t = text.trimmed();
  if (t.startsWith('+')) t.remove(0, 1);
  // Eighteen digits are at most 10^18 - 1, which fits a 64-bit integer, so the conversion below
  // cannot overflow. The sign is gone by now: " +00000012 " gives 12, while a lone "+" is empty
  // and refused, and a minus sign fails the digit test.
  if (t.isEmpty() || t.size() > 18) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  return t.toLongLong();
}

// The progress total is an int, while an announced count may have 18 digits; a larger count is
// held at the int limit instead of wrapping to a negative one.
int progressTotal(int64_t count) {
  return int(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

// The detail file's lines into `rows`, a record a line; a blank line holds none. `take`
// reads the current record's values. False when cancelled.
bool readDetailLines(Progress& progress, const std::function<bool()>& cancelled,
                     const QString& path, int64_t count, StagedRows& rows,
                     const std::function<void(int line, QByteArrayView text)>& take) {
  progress.SetTitle(u("读取明细文件"));
  progress.SetTotal(progressTotal(count));
  const QString source = QFileInfo(path).fileName();
  const QByteArray bytes = ReadWholeFile(path);
  TextLines lines(bytes);
  for (int n = 1; !lines.AtEnd(); ++n) {
    const QByteArrayView line = lines.Next();
    if (cancelled()) return false;
    if (IsBlank(line)) continue;
    // Begin and End enclose a record, and `take` may run between them alone: the values and
    // findings it passes to `rows` belong to the record opened here. The cancel test stands before
    // Begin, so no record is left half open.
    rows.Begin({LinePlace(n), n, QString(), source});
    take(n, line);
    rows.End();
    progress.Step();
  }
  return true;
}

// What the summary gives the document's header: the agreement, the currency and the period.
void setSummaryHeader(ordal::HeaderValues& header, const QByteArray& agreement,
                      const QByteArray& currency, const QByteArray& year, const QByteArray& month) {
  header.SetValue("CnvNbr", agreement);
  header.SetValue("CcyNbr", currency);
  header.SetValue("Year", year);
  header.SetValue("Month", month);
}

QByteArray firstLine(const QString& fileName) {
  const QByteArray bytes = ReadWholeFile(fileName);
  TextLines lines(bytes);
  if (lines.AtEnd()) raise(u("汇总文件空."));
  return lines.Next().toByteArray();
}

// The bytes of a file the answer copies unchanged; the failure keeps its cause.
QByteArray copiedBytes(const QString& source, const QString& target, const char* failure) {
  try {
    return ReadWholeFile(source);
  } catch (const OrdalError& e) {
    raise(u(failure).arg(target) + QLatin1Char(' ') + e.message());
  }
}

// The two files of an answer replace their targets together: when either cannot be written,
// both stay as they were. The detail is replaced first, so that a program killed between the
// two never leaves a new summary announcing an old detail.
void saveAnswer(const QString& detail, const QByteArray& detailBytes, const QString& summary,
                const QByteArray& summaryBytes) {
  SafeSaveGroup group;
  group.Add(detail).Write(detailBytes);
  group.Add(summary).Write(summaryBytes);
  group.Commit();
}

// A pair that announces no records is answered by copies of itself.
void answerWithCopies(const QString& summary, const QString& detail, const QString& answerSummary,
                      const QString& answerDetail) {
  const QByteArray head = copiedBytes(summary, answerSummary, "无法创建回盘汇总文件 %1.");
  const QByteArray details = copiedBytes(detail, answerDetail, "无法创建回盘明细文件 %1.");
  saveAnswer(answerDetail, details, answerSummary, head);
}

QString tooFewValues(const QString& fileName, int line, int needed) {
  return u("文件 %1 第%2行的字段数少于%3个.").arg(fileName).arg(line).arg(needed);
}

void requireValues(const QList<QByteArray>& values, const QString& fileName, int line, int needed) {
  if (values.size() < needed) raise(tooFewValues(fileName, line, needed));
}

// Compares the summary's kind with the kind of the open document. The payroll and withholding
// texts come from the caller because the forms spell them differently ("0" and "1", or "ACR" and
// "ADR"). Any other FileKind passes without a check.
void checkKind(uint8_t kind, const QByteArray& value, const QByteArray& payroll,
               const QByteArray& withholding, bool withValue) {
  const QString shown = withValue ? u("(%1).").arg(FromGbk(value)) : u(".");
  if (kind == kPayrollData && value != payroll) raise(u("该文件不是Kovra代发来盘文件") + shown);
  if (kind == kWithholdingData && value != withholding)
    raise(u("该文件不是Kovra代扣来盘文件") + shown);
}

// An answer field of the summary record; what it cannot hold is refused, never cut.
QByteArray zeroPadded(const QByteArray& text, int width, const char* what) {
  // The width is counted in bytes. "12" in a field of 8 becomes "00000012"; a longer text must
  // raise, because AnswerFixed puts the result into a record whose later fields stand at fixed
  // offsets.
  if (text.size() > width)
    raise(
        u("%1 %2 超出汇总文件的字段宽度 %3 位，无法回盘.").arg(u(what), FromGbk(text)).arg(width));
  return text.rightJustified(width, '0');
}

QByteArray todayText(const char* format) {
  return Today().toString(QString::fromLatin1(format)).toLatin1();
}

// Gives the path with forward slashes and one at its end, so that callers can append a file name
// directly.
QString folderOf(const QString& name) {
  QString folder = QDir::fromNativeSeparators(name);
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The detail file of a fixed-width summary; a pair copied from a case-blind system may carry
// its extension in capitals. The expected name when neither exists.
QString existingDetail(const QString& summary) {
  QString detail = KovraFormat::DetailNameOf(summary);
  if (QFileInfo::exists(detail)) return detail;
  const QFileInfo info(detail);
  const QString found = DbfFormat::FindInFolder(folderOf(info.path()), info.fileName());
  return found.isEmpty() ? detail : found;
}

// Whether a record of a return table answers the source record; a record that answered one
// already answers no other.
bool fits(const KovraReturnCursor& c, int row, const QByteArray* name, const QByteArray& account,
          Currency amount, const char* amountField) {
  // A cursor may have no table, and its row may have moved past the last record after the final
  // match; both mean that nothing fits, and the test must come before Used is indexed.
  if (!c.Table || row < 0 || row >= c.Count()) return false;
  if (c.Used[size_t(row)]) return false;
  const RecordTable& t = *c.Table;
  // A null `name` leaves the name out of the comparison; the DBF answer matches by account and
  // amount alone.
  if (name && t.TextAt(row, t.FieldIndex("zEacNam")) != *name) return false;
  // The return table may list the account with more characters in front, so the source account has
  // to match the end of it: "12345" fits "00012345".
  if (!t.TextAt(row, t.FieldIndex("zEacNbr")).endsWith(account)) return false;
  const int64_t gap = t.CurrencyAt(row, t.FieldIndex(amountField)).raw() - amount.raw();
  // Amounts must differ by less than 0.001. Raw values are ten-thousandths, so a gap of 9 fits and
  // a gap of 10 does not; DetailSum::Check, in contrast, still accepts 10.
  return gap < kCloseEnough && gap > -kCloseEnough;
}

// Searches from the first row, not from the cursor, and gives the first fitting row that has not
// answered yet. The cursor and the Used marks stay as they are; the caller changes them. Two equal
// source records thus take two different rows, as long as the first row found is marked before the
// next search.
int findFit(const KovraReturnCursor& c, const QByteArray* name, const QByteArray& account,
            Currency amount, const char* amountField) {
  for (int row = 0; row < c.Count(); ++row)
    if (fits(c, row, name, account, amount, amountField)) return row;
  return -1;
}

Currency amountAt(const KovraReturnCursor& c, const char* field) {
  return c.Table->CurrencyAt(c.Row, c.Table->FieldIndex(field));
}

QByteArray letterAt(const KovraReturnCursor& c) {
  return KovraFormat::ErrorLetter(c.Table->TextAt(c.Row, c.Table->FieldIndex("zErrTxt")));
}

// The running answer: succeeded count and sum.
struct AnswerTally {
  int64_t Count = 0;
  Currency Sum;
  void Add(Currency amount) {
    ++Count;
    Sum = CheckedSum(Sum, amount);
  }
};

// How the bank answered a source record: "Y", or the letter of its failure.
struct AnswerFlag {
  bool Succeeded = false;
  QByteArray Flag;
};

// The return record the bank lists for a source record, its succeeded amount into the tally;
// a record the bank does not list raises. The cursor of its page moves past it.
AnswerFlag answerOf(KovraReturnCursor& succeeded, KovraReturnCursor& failed, AnswerTally& tally,
                    const QByteArray& name, const QByteArray& account, Currency amount) {
  // A match leaves the cursor on the matched row, so the amount or error letter must be read
  // before the cursor moves on. After a search the cursor continues behind the row found: if it
  // stood at 3 and row 7 matched, it goes to 8, and rows 3 to 6 are then reached by the full
  // search.
  switch (KovraFormat::MatchReturnRecord(succeeded, failed, name, account, amount)) {
    case KovraMatch::None:
      break;
    // The tally adds the amount of the bank's row, not the one in the source record.
    case KovraMatch::Succeeded:
      tally.Add(amountAt(succeeded, "zTrxAmt"));
      ++succeeded.Row;
      return {true, "Y"};
    case KovraMatch::Failed: {
      AnswerFlag answer{false, letterAt(failed)};
      ++failed.Row;
      return answer;
    }
  }
  raise(u("回盘文件中找不到%1[%2] %3").arg(FromGbk(account), FromGbk(name), amount.ToFixed2()));
}

}  // namespace

KovraMatch KovraFormat::MatchReturnRecord(KovraReturnCursor& succeeded, KovraReturnCursor& failed,
                                          const QByteArray& name, const QByteArray& account,
                                          Currency amount) {
  // The rows under both cursors are tried before any search, so lists in the order of the source
  // are matched without scanning. The order also decides between equal candidates: a fitting row
  // under the failed cursor wins over a succeeded row further away.
  if (fits(succeeded, succeeded.Row, &name, account, amount, "zTrxAmt")) {
    succeeded.Used[size_t(succeeded.Row)] = true;
    return KovraMatch::Succeeded;
  }
  if (fits(failed, failed.Row, &name, account, amount, "zCprAmt")) {
    failed.Used[size_t(failed.Row)] = true;
    return KovraMatch::Failed;
  }
  // The record is out of order: the whole succeeded page is searched, then the whole failed page.
  // A match moves that page's cursor to the row and marks it used; without a match both cursors
  // stay where they were.
  int row = findFit(succeeded, &name, account, amount, "zTrxAmt");
  if (row >= 0) {
    succeeded.Row = row;
    succeeded.Used[size_t(row)] = true;
    return KovraMatch::Succeeded;
  }
  row = findFit(failed, &name, account, amount, "zCprAmt");
  if (row >= 0) {
    failed.Row = row;
    failed.Used[size_t(row)] = true;
    return KovraMatch::Failed;
  }
  return KovraMatch::None;
}

// A search without the name, for the DBF answer. On success Row stands on the match and is marked
// used, so the caller can read its fields; on failure the cursor is unchanged.
bool KovraFormat::FindReturnRecord(KovraReturnCursor& table, const QByteArray& amountField,
                                   const QByteArray& account, Currency amount) {
  const int row = findFit(table, nullptr, account, amount, amountField.constData());
  if (row < 0) return false;
  table.Row = row;
  table.Used[size_t(row)] = true;
  return true;
}

QByteArray KovraFormat::ErrorLetter(const QByteArray& errorText) {
  // The key is the seven bytes before the last one, or the first seven at most when the text is
  // short. "ABC(XYZ1234)" has 12 bytes, so start is max(5, 1) - 1 = 4 and the key is "XYZ1234",
  // without the closing bracket. The lookup's first byte is the letter; "O" stands for a key
  // without a usable value, so the result is never empty.
  const qsizetype start = std::max<qsizetype>(errorText.size() - 7, 1) - 1;
  const QByteArray key = errorText.mid(start, 7);
  const GbkString value = CodeText(kErrorCodes, key);
  // The status is one byte in every form; a value that does not begin with one has none.
  if (value.isEmpty() || uchar(value[0]) <= ' ' || uchar(value[0]) >= 0x80)
    return QByteArrayLiteral("O");
  return value.left(1);
}

QString KovraFormat::AnswerSummaryName(const QString& sourceSummary) {
  // The mark goes before the last four characters, which are taken for a dot and a three-letter
  // extension: "pay.ttl" becomes "pay_H.ttl". A name shorter than four characters gets the mark in
  // front.
  const qsizetype at = std::max<qsizetype>(sourceSummary.size() - 4, 0);
  return sourceSummary.left(at) + QStringLiteral("_H") + sourceSummary.mid(at);
}

QString KovraFormat::DetailNameOf(const QString& summary) {
  const QFileInfo info(summary);
  const QString suffix = info.suffix();
  // Removes the last extension with its dot: "pay.ttl" and "pay." both give "pay.dat". Without a
  // dot nothing is cut, as the extra -1 would otherwise take a letter of the name, and "pay" also
  // gives "pay.dat".
  const QString base = suffix.isEmpty() && !summary.endsWith(QLatin1Char('.'))
                           ? summary
                           : summary.left(summary.size() - suffix.size() - 1);
  return base + QStringLiteral(".dat");
}

// FileName is used as the folder that holds the pair. When no file of that name is found, the
// expected path is returned, so that the caller's error can name it.
QString KovraFormat::pairFile(const QString& name) const {
  const QString folder = folderOf(FileName);
  const QString found = DbfFormat::FindInFolder(folder, name);
  return found.isEmpty() ? folder + name : found;
}

// The port is built on the first call and lives until the program ends, so callers may keep the
// reference. The other two ports work the same way.
const PortFormat& KovraFormat::FixedPort() {
  static const PortFormat format(kovraDefinition(kKovraFixed, "Kovra", "kovra-fixed"));
  return format;
}

const PortFormat& KovraFormat::VariablePort() {
  static const PortFormat format(kovraDefinition(kKovraVariable, "Kovra变长", "kovra-variable"));
  return format;
}

const PortFormat& KovraFormat::DbfPort() {
  static const PortFormat format(kovraDefinition(kKovraDbf, "KovraDBF", "kovra-dbf"));
  return format;
}

// --- the frame ---------------------------------------------------------------------------

bool KovraFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  // A pair replaces the document's records; they go when the staged ones are stored.
  ClearExisting = true;
  bool result = false;
  switch (KovraForm) {
    case kKovraFixed:
      result = ReadFixed();
      break;
    case kKovraVariable:
      result = ReadVariable();
      break;
    case kKovraDbf:
      result = ReadDBF();
      break;
    default:
      Fail(UnknownErrorText());
      break;
  }
  // The order matters: the readers return false on a cancel as well, so the cancel is noted before
  // a false result without a status is turned into a failure. A status already set by Fail is
  // kept. Errors raised as exceptions pass this point by.
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  if (!result && Status == kStatusOk) Status = kStatusFailed;
  return result && Status == kStatusOk;
}

// Chooses the answer by form and settles Status in the same order as DoRead, for the same reason.
bool KovraFormat::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  bool result = false;
  switch (KovraForm) {
    case kKovraFixed:
      result = AnswerFixed();
      break;
    case kKovraVariable:
      result = AnswerVariable();
      break;
    case kKovraDbf:
      result = AnswerDBF();
      break;
    default:
      Fail(UnknownErrorText());
      break;
  }
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  if (!result && Status == kStatusOk) Status = kStatusFailed;
  return result && Status == kStatusOk;
}

// --- summaries ---------------------------------------------------------------------------

KovraFixedSummary KovraFormat::ReadFixedSummary(const QString& fileName) const {
  KovraFixedSummary summary;
  // The padded record is kept in the result, not just the parsed values: ReadFixed takes the
  // header fields from it, and AnswerFixed overwrites its answer fields in place.
  summary.Record = fixedRecord(firstLine(fileName), kSummaryLength);
  // With mobile_ set, the withholding kind alone is checked, with its own message; a payroll
  // document takes the file whatever this byte holds.
  if (!mobile_)
    checkKind(FileKind, summary.Record.mid(11, 1), "0", "1", false);
  else if (FileKind == kWithholdingData && summary.Record[11] != '1')
    raise(u("该文件不是深圳移动代扣来盘文件."));
  const QByteArray count = summary.Record.mid(23, 8);
  const std::optional<int64_t> n = wholeNumber(count);
  if (!n) raise(u("文件中的总户数字段非法: ") + FromGbk(count));
  summary.Count = *n;
  const QByteArray amount = summary.Record.mid(31, 14);
  const std::optional<Currency> a = Currency::TryParse(amount);
  if (!a) raise(u("文件中的总金额字段非法: ") + FromGbk(amount));
  summary.Amount = *a;
  return summary;
}

KovraVariableSummary KovraFormat::ReadVariableSummary(const QString& fileName) const {
  KovraVariableSummary summary;
  summary.Values = SplitKovraLine(firstLine(fileName));
  // Eight values cover the indexes up to 7 that are read here. Callers that go further check
  // again: ReadVariable needs 11 for the period, AnswerVariable 12 for the answer date.
  requireValues(summary.Values, fileName, 1, 8);
  checkKind(FileKind, summary.Values[4], "ACR", "ADR", true);
  const std::optional<int64_t> n = wholeNumber(summary.Values[6]);
  if (!n) raise(u("文件中的总笔数字段非法: %1").arg(FromGbk(summary.Values[6])));
  summary.Count = *n;
  const std::optional<Currency> a = Currency::TryParse(summary.Values[7]);
  if (!a) raise(u("文件中的总金额字段非法: %1").arg(FromGbk(summary.Values[7])));
  summary.Amount = *a;
  return summary;
}

void KovraFormat::ReadDBFSummary(DbfReader& table, int64_t& count, Currency& amount) const {
  if (table.RecordCount() == 0) raise(u("汇总文件空."));
  // The last three fields are not read here. AnswerDBF writes them later without testing their
  // index, so it depends on this check.
  DbfFormat::CheckDBFFields(
      table, {"DWDM", "BZ", "SFBZ", "ZHS", "ZJE", "SYHRQ", "YHKHS", "YHKJE", "YHKRQ"});
  table.First();
  checkKind(FileKind, table.FieldText("SFBZ"), "0", "1", true);
  const QByteArray countText = table.FieldText("ZHS");
  const std::optional<int64_t> n = wholeNumber(countText);
  if (!n) raise(u("文件中的总户数字段非法: %1").arg(FromGbk(countText)));
  count = *n;
  const QByteArray amountText = table.FieldText("ZJE");
  const std::optional<Currency> a = Currency::TryParse(amountText);
  if (!a) raise(u("文件中的总金额字段非法: %1").arg(FromGbk(amountText)));
  amount = *a;
}

// --- imports -----------------------------------------------------------------------------

// The detail file's amounts as written, summed for the summary's total: every record counts,
// the ones that cannot be taken too.
void KovraFormat::DetailSum::Add(const QByteArray& amount) {
  // The amount is read through the blank normalisation and amount reader of the shared value
  // rules. One that cannot be read adds nothing to the sum and is counted, so that Check can
  // mention it beside the difference.
  const AmountReading reading = ReadAmountText(NormaliseBlanks(FromGbk(amount)));
  if (reading.ok)
    Sum = CheckedSum(Sum, reading.amount);
  else
    ++Unreadable;
}

void KovraFormat::DetailSum::Check(Currency summary) const {
  // Up to 0.001 of difference is accepted in either direction. A summary of 100.00 against details
  // of 99.99 gives raw values 1000000 and 999900, a gap of 100, and the import stops.
  const int64_t gap = summary.raw() - Sum.raw();
  if (gap <= kCloseEnough && gap >= -kCloseEnough) return;
  QString message = u("汇总文件中金额(%1)与明细文件中总金额(%2)不符.")
                        .arg(FormatThousands2(summary), FormatThousands2(Sum));
  if (Unreadable > 0) message += u("（明细文件中有%1条记录的金额无法识别）").arg(Unreadable);
  raise(message);
}

void KovraFormat::takePayee(StagedRows& rows, const QByteArray& name, const QByteArray& bankType,
                            const QByteArray& account, const QByteArray& amount) {
  rows.TakeText("xEacNam", name);
  rows.TakeText("xEacNbr", account);
  rows.TakeText("xTrxAmt", amount);
  // Must follow the taking of xEacNam above, whose value it copies.
  if (mobile_) rows.Copy("xEacNam", "xTrxTxt");
  // The own bank's accounts need no bank name or city, so both fields are left alone.
  if (bankType == kOwnBank) return;
  const QByteArray bank = CodeText(kBankTypes, bankType);
  // An unknown bank code does not refuse the row. It is reported, and the code below still runs:
  // the bank name is put as the empty text and the city is set as for a known code.
  if (bank.isEmpty()) {
    const QString column = rows.TitleOf("xEacBnk");
    const QString code = FromGbk(bankType);
    rows.Warning(
        column, code, QString(),
        u("开户行代码 \"%1\" 不在代码表中，%2为空，请核对.").arg(ShortValue(code), column));
  }
  rows.Put("xEacBnk", bank);
  rows.Put("xEacCty", ToGbk(u("深圳")));
}

bool KovraFormat::ReadFixed() {
  ProgressDlg->SetTitle(u("读取汇总文件"));
  const KovraFixedSummary summary = ReadFixedSummary(FileName);
  const QString detail = existingDetail(FileName);
  if (!QFileInfo::exists(detail)) raise(u("明细文件 %1 不存在.").arg(detail));
  if (!PrimaryTable) raise(UnknownErrorText());
  AmountTotal = Currency();
  StagedRows rows(FileKind, *PrimaryTable, Report);
  // A summary that announces no records leaves the detail unread and the header untouched; the
  // import then succeeds with nothing taken. The detail must exist even so, as tested above.
  if (summary.Count > 0) {
    DetailSum details;
    const KovraDetailLayout& at = detailLayout_;
    const bool read = readDetailLines(
        *ProgressDlg, [this] { return CancelRequested(); }, detail, summary.Count, rows,
        [&](int n, QByteArrayView line) {
          const QByteArray record = fixedRecord(line, at.Length);
          // A detail not yet answered carries 'X' here; AnswerFixed replaces it with "Y" or an
          // error letter. The error concerns this row alone, and the values are still taken below,
          // so their findings are reported too and the amount counts in the sum.
          if (record[at.FlagAt] != 'X') {
            const QByteArray flag = record.mid(at.FlagAt, 1);
            rows.Error(u("扣款标志"), FromGbk(flag),
                       u("明细文件第%1行\"扣款标志\"字段错误: ").arg(n) + FromGbk(flag));
          }
          const QByteArray amount = record.mid(at.AmountAt, 12);
          details.Add(amount);
          takePayee(rows, trimTrailingBlanks(record.mid(0, at.NameWidth)), record.mid(at.BankAt, 2),
                    trimTrailingBlanks(record.mid(at.AccountAt, 21)), amount);
        });
    if (!read) return false;
    // Comes before the header is set, so a pair whose totals disagree raises without having
    // changed the document's header.
    details.Check(summary.Amount);
    const QByteArray& r = summary.Record;
    // Byte 10 selects the currency code: '0' gives "10", anything else "21". The agreement takes
    // bytes 5 to 9, the year 67 to 70 and the month 71 and 72.
    setSummaryHeader(HeaderValues(), r.mid(5, 5), r[10] == '0' ? "10" : "21", r.mid(67, 4),
                     r.mid(71, 2));
  }
  AmountTotal = rows.Amount();
  Report.SetTaken(rows.Taken(), AmountTotal);
  return true;
}

bool KovraFormat::ReadVariable() {
  ProgressDlg->SetTitle(u("读取汇总文件"));
  const QString headName = pairFile(QStringLiteral("Head.txt"));
  const KovraVariableSummary summary = ReadVariableSummary(headName);
  requireValues(summary.Values, headName, 1, 11);
  ordal::HeaderValues& header = HeaderValues();
  ordal::HeaderValues kept;
  // Nothing in this summary is taken as the agreement, so the old one is removed rather than left
  // standing beside records of another pair. The other header lines are kept.
  for (const QByteArray& line : header.Lines())
    if (ordal::HeaderValues::NameOf(line) != "CnvNbr") kept.AddLine(line);
  header = kept;
  header.SetValue("CcyNbr", "10");
  // The date has separators, so the month begins at index 5: "2024-03-15" gives "2024" and "03".
  // In the DBF form, "20240315" has its month at index 4.
  header.SetValue("Year", summary.Values[10].mid(0, 4));
  header.SetValue("Month", summary.Values[10].mid(5, 2));
  if (!PrimaryTable) raise(UnknownErrorText());
  AmountTotal = Currency();
  StagedRows rows(FileKind, *PrimaryTable, Report);
  if (summary.Count > 0) {
    const QString dataName = pairFile(QStringLiteral("Data.txt"));
    DetailSum details;
    const bool read = readDetailLines(
        *ProgressDlg, [this] { return CancelRequested(); }, dataName, summary.Count, rows,
        [&](int n, QByteArrayView line) {
          const QList<QByteArray> values = SplitKovraLine(line);
          // A line with a single value is noted as left out and does not refuse the import's
          // record as an error; two or three values are an error, because the account or amount is
          // missing. Neither adds to the detail sum, which needs the value at index 3.
          if (values.size() < 2) {
            rows.LeftOut(u("第%1行只有一个字段，不是明细记录，未导入.").arg(n));
          } else if (values.size() < 4) {
            rows.Error(QString(), FromGbk(line.toByteArray()), tooFewValues(dataName, n, 4));
          } else {
            details.Add(values[3]);
            takePayee(rows, values[0], values[1], values[2], values[3]);
          }
        });
    if (!read) return false;
    details.Check(summary.Amount);
  }
  AmountTotal = rows.Amount();
  Report.SetTaken(rows.Taken(), AmountTotal);
  return true;
}

bool KovraFormat::ReadDBF() {
  AmountTotal = Currency();
  ProgressDlg->SetTitle(u("读取汇总文件"));
  const QString headName = pairFile(QStringLiteral("Head.dbf"));
  if (!QFileInfo::exists(headName)) raise(u("无法打开文件 %1.").arg(headName));
  int64_t count = 0;
  Currency amount;
  QByteArray agreement, date;
  {
    // The reader lives for this block alone, so the agreement and the date are copied out of it;
    // they are needed after the rows have been read.
    DbfReader head(headName);
    ReadDBFSummary(head, count, amount);
    agreement = head.FieldText("DWDM");
    date = head.FieldText("SYHRQ");
  }
  ProgressDlg->SetTitle(u("读取明细文件"));
  ProgressDlg->SetTotal(progressTotal(count));
  const QString dataName = pairFile(QStringLiteral("Data.dbf"));
  if (!QFileInfo::exists(dataName)) raise(u("无法打开文件 %1.").arg(dataName));
  if (!PrimaryTable) raise(UnknownErrorText());
  DbfReader data(dataName);
  DbfFormat::CheckDBFFields(data, {"HTH", "HB", "ZH", "JE"});
  const int name = data.FieldIndex("HTH"), bank = data.FieldIndex("HB");
  const int account = data.FieldIndex("ZH"), value = data.FieldIndex("JE");
  const QString source = QFileInfo(dataName).fileName();
  StagedRows rows(FileKind, *PrimaryTable, Report);
  int record = 0;
  for (data.First(); !data.Eof(); data.Next()) {
    if (CancelRequested()) return false;
    // Deleted and empty records are counted as well, so the number reported is the record's
    // position in the table.
    ++record;
    rows.Begin({RecordPlace(record), record, QString(), source});
    const QByteArray nameText = data.FieldText(name), bankText = data.FieldText(bank);
    const QByteArray accountText = data.FieldText(account), amountText = data.FieldText(value);
    if (data.IsDeleted() ||
        (nameText.isEmpty() && bankText.isEmpty() && accountText.isEmpty() && amountText.isEmpty()))
      rows.LeftOut(DbfFormat::OldRecordLeftOut(record, data.IsDeleted()));
    else
      takePayee(rows, nameText, bankText, accountText, amountText);
    rows.End();
    ProgressDlg->Step();
  }
  // The header is set after the last row, so a cancel in the loop leaves it as it was.
  setSummaryHeader(HeaderValues(), agreement, "10", date.mid(0, 4), date.mid(4, 2));
  AmountTotal = rows.Amount();
  Report.SetTaken(rows.Taken(), AmountTotal);
  return true;
}

// --- answers -----------------------------------------------------------------------------

// The answers are worked out whole before any file is written: a record the bank does not
// list, a count or sum too wide for the summary, or a cancel leaves the answer files as they
// were.
bool KovraFormat::AnswerFixed() {
  ProgressDlg->SetTitle(u("创建回盘文件"));
  const QString sourceDetail = existingDetail(FileName);
  if (!QFileInfo::exists(sourceDetail)) raise(u("来盘明细文件 %1 不存在.").arg(sourceDetail));
  const QString answerSummary = AnswerSummaryName(FileName);
  const QString answerDetail = DetailNameOf(answerSummary);

  ProgressDlg->SetTitle(u("读取汇总文件"));
  KovraFixedSummary summary = ReadFixedSummary(FileName);
  // Without announced records there is nothing to match, so both files are copied byte for byte
  // and the answer fields of the summary stay as the source had them.
  if (summary.Count == 0) {
    answerWithCopies(FileName, sourceDetail, answerSummary, answerDetail);
    return true;
  }

  ProgressDlg->SetTitle(u("写入明细文件"));
  ProgressDlg->SetTotal(progressTotal(summary.Count));
  KovraReturnCursor succeeded(PrimaryTable), failed(SecondaryTable);
  AnswerTally tally;
  const QByteArray source = ReadWholeFile(sourceDetail);
  QByteArray out;
  TextLines lines(source);
  while (!lines.AtEnd()) {
    const KovraDetailLayout& at = detailLayout_;
    QByteArray record = fixedRecord(lines.Next(), at.Length);
    if (CancelRequested()) return false;
    const QByteArray account = trimTrailingBlanks(record.mid(at.AccountAt, 21));
    // The import rounds amounts to two decimals, so the source amount is rounded before it is
    // compared. A source amount of 10.126 was stored as 10.13; unrounded, the gap would be 40
    // ten-thousandths and the record would not be found.
    const Currency amount = RoundAmount(Currency::Parse(record.mid(at.AmountAt, 12)));
    const QByteArray name = trimTrailingBlanks(record.mid(0, at.NameWidth));
    // Overwrites one byte in place, so the record keeps its length and its other fields. Taking
    // the first byte needs a non-empty flag, which answerOf guarantees: "Y" or the letter from
    // ErrorLetter.
    record[at.FlagAt] = answerOf(succeeded, failed, tally, name, account, amount).Flag[0];
    out += record;
    out += "\r\n";
    ProgressDlg->Step();
  }
  QByteArray& r = summary.Record;
  // The replacements are as wide as the fields they replace, so the offsets hold: the count takes
  // 45 to 52, the sum 53 to 66, and the period from 67 on is preserved.
  r.replace(45, 8, zeroPadded(QByteArray::number(tally.Count), 8, "回盘成功笔数"));
  r.replace(53, 14, zeroPadded(tally.Sum.ToText(), 14, "回盘成功金额"));
  r.replace(83, 8, todayText("yyyyMMdd"));
  ProgressDlg->SetTitle(u("写入汇总文件"));
  saveAnswer(answerDetail, out, answerSummary, r);
  return true;
}

bool KovraFormat::AnswerVariable() {
  ProgressDlg->SetTitle(u("创建回盘文件"));
  const QString folder = folderOf(FileName);
  const QString sourceHead = pairFile(QStringLiteral("Head.txt"));
  const QString sourceData = pairFile(QStringLiteral("Data.txt"));
  const QString answerHead = folder + QStringLiteral("Head_H.txt");
  const QString answerData = folder + QStringLiteral("Data_H.txt");

  ProgressDlg->SetTitle(u("读取汇总文件"));
  const KovraVariableSummary summary = ReadVariableSummary(sourceHead);
  if (summary.Count == 0) {
    answerWithCopies(sourceHead, sourceData, answerHead, answerData);
    return true;
  }

  ProgressDlg->SetTitle(u("写入明细文件"));
  ProgressDlg->SetTotal(progressTotal(summary.Count));
  KovraReturnCursor succeeded(PrimaryTable), failed(SecondaryTable);
  AnswerTally tally;
  const QByteArray source = ReadWholeFile(sourceData);
  QList<QByteArray> outLines;
  TextLines lines(source);
  for (int n = 1; !lines.AtEnd(); ++n) {
    const QByteArrayView line = lines.Next();
    if (CancelRequested()) return false;
    // A blank line holds no record: the import skipped it, the answer keeps it.
    if (IsBlank(line)) {
      outLines.append(line.toByteArray());
      continue;
    }
    QList<QByteArray> values = SplitKovraLine(line);
    // Six values are needed, two more than for the import, because the answer fills the indexes 4
    // and 5. A shorter line stops the whole answer.
    requireValues(values, sourceData, n, 6);
    const QByteArray account = values[2];
    const Currency amount = RoundAmount(Currency::Parse(values[3]));
    const QByteArray name = values[0];
    const AnswerFlag answer = answerOf(succeeded, failed, tally, name, account, amount);
    // The line repeats the amount exactly as the source wrote it, or "0" for a failure, while the
    // tally uses the amount of the bank's row.
    values[4] = answer.Succeeded ? values[3] : QByteArray("0");
    values[5] = answer.Flag;
    outLines.append(JoinKovraLine(values));
    ProgressDlg->Step();
  }
  // The first line is split afresh into a list that can be changed, and needs 12 values because
  // index 11 receives the date. The other values go back as the source gave them.
  QList<QByteArray> head = SplitKovraLine(firstLine(sourceHead));
  requireValues(head, sourceHead, 1, 12);
  head[8] = QByteArray::number(tally.Count);
  head[9] = tally.Sum.ToText();
  head[11] = todayText("yyyy-MM-dd");
  ProgressDlg->SetTitle(u("写入汇总文件"));
  saveAnswer(answerData, outLines.join("\r\n"), answerHead, JoinKovraLine(head) + "\r\n");
  return true;
}

bool KovraFormat::AnswerDBF() {
  ProgressDlg->SetTitle(u("创建回盘文件"));
  const QString folder = folderOf(FileName);
  const QString sourceHead = pairFile(QStringLiteral("Head.dbf"));
  const QString sourceData = pairFile(QStringLiteral("Data.dbf"));
  // Both sources are tested before either is opened, so a missing detail is reported before the
  // summary is read.
  for (const QString& source : {sourceHead, sourceData})
    if (!QFileInfo::exists(source)) raise(u("无法打开文件 %1.").arg(source));

  ProgressDlg->SetTitle(u("读取汇总文件"));
  int64_t count = 0;
  Currency total;
  {
    DbfReader head(sourceHead);
    ReadDBFSummary(head, count, total);
  }

  ProgressDlg->SetTitle(u("写入明细文件"));
  ProgressDlg->SetTotal(progressTotal(count));
  DbfTableEditor data(sourceData, folder + QStringLiteral("Data_H.dbf"));
  // Verifies the three fields first, because a missing one gives the index -1, which the loop
  // below must not use.
  for (const char* field : {"ZH", "JE", "KKBZ"})
    if (data.FieldIndex(field) < 0) raise(u("DBF文件中没有字段 ") + QString::fromLatin1(field));
  const int accountField = data.FieldIndex("ZH"), amountField = data.FieldIndex("JE");
  const int flagField = data.FieldIndex("KKBZ");
  KovraReturnCursor succeeded(PrimaryTable), failed(SecondaryTable);
  AnswerTally tally;
  for (int record = 0; record < data.RecordCount(); ++record) {
    if (CancelRequested()) return false;
    // A deleted record stays in the table with its flag unchanged. The import left it out as well,
    // so no return row is looked for.
    if (data.IsDeleted(record)) continue;
    const QByteArray account = data.FieldText(record, accountField);
    const Currency amount = RoundAmount(Currency::Parse(data.FieldText(record, amountField)));
    QByteArray flag;
    // The order of MatchReturnRecord, without the name: the rows under both cursors first, then a
    // search of each page. The row is marked used before its cursor moves on.
    if (fits(succeeded, succeeded.Row, nullptr, account, amount, "zTrxAmt")) {
      succeeded.Used[size_t(succeeded.Row)] = true;
      flag = "Y";
      tally.Add(amountAt(succeeded, "zTrxAmt"));
      ++succeeded.Row;
    } else if (fits(failed, failed.Row, nullptr, account, amount, "zCprAmt")) {
      failed.Used[size_t(failed.Row)] = true;
      flag = letterAt(failed);
      ++failed.Row;
    } else {
      // FindReturnRecord moves the cursor to the row it finds, and the amount is read there. The
      // old position is then restored, so the rows that follow in list order are still tried
      // first: from 3, a match at row 7 returns to 3, where answerOf would go on to 8.
      const int was = succeeded.Row;
      if (FindReturnRecord(succeeded, "zTrxAmt", account, amount)) {
        flag = "Y";
        tally.Add(amountAt(succeeded, "zTrxAmt"));
        succeeded.Row = was;
      } else if (FindReturnRecord(failed, "zCprAmt", account, amount)) {
        flag = letterAt(failed);
      } else {
        // Where the search stopped: the record and the sizes of both pages.
        Notices.append(
            {QStringLiteral("%1 %2 %3").arg(record + 1).arg(succeeded.Count()).arg(failed.Count()),
             std::nullopt});
        raise(u("回盘文件中找不到账号: ") + FromGbk(account));
      }
    }
    data.SetFieldText(record, flagField, flag);
    ProgressDlg->Step();
  }
  // The summary's fields refuse a count or sum wider than they are, before anything is saved.
  DbfTableEditor head(sourceHead, folder + QStringLiteral("Head_H.dbf"));
  // Record 0 is the one ReadDBFSummary read; that call has also made sure that the table is not
  // empty and that these three fields exist.
  head.SetFieldText(0, head.FieldIndex("YHKHS"), QByteArray::number(tally.Count));
  head.SetFieldText(0, head.FieldIndex("YHKJE"), tally.Sum.ToText());
  head.SetFieldText(0, head.FieldIndex("YHKRQ"), todayText("yyyyMMdd"));
  ProgressDlg->SetTitle(u("写入汇总文件"));
  // Both tables are committed in one group, the detail added first for the reason given at
  // saveAnswer.
  SafeSaveGroup group;
  data.AddTo(group);
  head.AddTo(group);
  group.Commit();
  return true;
}

}  // namespace ordal
