#include "porting/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <limits>
#include <memory>

#include "datafiles/port_file_info.h"
#include "files/safe_save_group.h"
#include "porting/records_set_aside.h"
#include "porting/text_lines.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "ui/progress.h"
#include "ui/prompter.h"

namespace ordal {

namespace {

const char kUnknownError[] = "未知错误.";
const char kTextFilter[] = "文本文件(*.txt)|*.txt";
const char kTextExtension[] = ".txt";
constexpr qsizetype kWriteChunk = 1 << 16;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The columns written as a number with two decimals.
bool isAmountColumn(const QString& title) {
  return title == QStringLiteral("金额") || title == QStringLiteral("成功金额") ||
         title == QStringLiteral("原始金额");
}

// The value of the line "name=value" (name compared without regard to case); empty when none.
QByteArray valueOf(const QList<QByteArray>& lines, const char* name) {
  const QByteArray key(name);
  for (const QByteArray& line : lines) {
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0 && EqualsIgnoreCase(line.left(eq), key)) return line.mid(eq + 1);
  }
  return {};
}

// The byte-order mark of UTF-8. Read as GBK it would turn the first name into other
// characters without a word; UTF-16 needs no such test, as it is never GBK text.
bool startsWithUtf8Mark(QByteArrayView bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

QByteArray readWholeFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || QFileInfo(fileName).isDir())
    throw OrdalError(QStringLiteral("无法读取文件 %1: %2").arg(fileName, file.errorString()));
  QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw OrdalError(QStringLiteral("无法读取文件 %1: %2").arg(fileName, file.errorString()));
  return content;
}

// A value that the line cannot carry back as it stands: it must not hold the separator or a
// line break, and it must be GBK text.
void checkWritable(const QByteArray& value, char separator, int row, const QString& column) {
  if (!IsGbkText(value)) {
    throw ConversionError(QStringLiteral("第 %1 条记录的“%2”不是GBK编码的文字，无法写入Text文件.")
                              .arg(row)
                              .arg(column));
  }
  if (HasLineBreak(value)) {
    throw ConversionError(
        QStringLiteral("第 %1 条记录的“%2”中有换行符，无法写入Text文件.").arg(row).arg(column));
  }
  if (FindSeparator(value, separator) >= 0) {
    throw ConversionError(
        QStringLiteral("第 %1 条记录的“%2”中有分隔符，请选用其他分隔符.").arg(row).arg(column));
  }
}

}  // namespace

// --- choosing the files -----------------------------------------------------------------

bool TTextFileOpr::SelectReadFile() {
  TPortFileInfo info;
  info.Title = QStringLiteral("读取Text文件");
  info.Filter = text(kTextFilter);
  info.DefaultExt = QString::fromLatin1(kTextExtension);
  info.ForRead = 1;
  info.Option = 0;
  if (!AskPortFile(info)) return false;
  FileName = info.FileName;
  Separator = info.Separator;
  ClearData = info.ClearData;
  if (ClearData) RunningTotal = Currency();
  return true;
}

bool TTextFileOpr::SelectWriteFile() {
  if (FileKind == kPayrollReturn) {
    THuiPanExportFileInfo info;
    info.Title = QStringLiteral("写入Text文件");
    info.Extension = QString::fromLatin1(kTextExtension);
    info.ExportSucc = PrimaryTable != nullptr;
    info.ExportFail = SecondaryTable != nullptr;
    info.ChooseTables = ChooseTables;
    info.FolderMode = 0;
    if (!AskReturnExportFiles(info)) return false;
    ApplyReturnExportChoice(info, *this, SecondFileName);
    Separator = info.Separator;
    return true;
  }
  TPortFileInfo info;
  info.Title = QStringLiteral("写入Text文件");
  info.Filter = text(kTextFilter);
  info.DefaultExt = QString::fromLatin1(kTextExtension);
  info.ForRead = 0;
  info.Option = 0;
  if (!AskPortFile(info)) return false;
  FileName = info.FileName;
  Separator = info.Separator;
  return true;
}

// --- import -----------------------------------------------------------------------------

bool TTextFileOpr::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从Text文件读取"));
  bool zeroAmountFilter = false;
  if (FileKind == kPayrollData || FileKind == kWithholdingData) {
    zeroAmountFilter = true;
  } else if (FileKind != kBatchData) {
    Fail(QStringLiteral("该文件类型不支持从Text文件读取."));
    return false;
  }
  RecordsSetAside earlier;
  try {
    if (!PrimaryTable) throw OrdalError(text(kUnknownError));
    TFieldInfos columns;
    BuildColumnMap(*PrimaryTable, FileKind, true, columns);
    if (ClearData && !PrimaryTable->IsEmpty()) earlier.Take(*PrimaryTable);
    ReadLines(zeroAmountFilter, columns);
    if (ProgressDlg->Cancelled()) Status = kStatusCancelled;
  } catch (const std::exception& e) {
    CancelPendingRecord(PrimaryTable);
    Fail(FailureTextOf(e));
  } catch (...) {
    CancelPendingRecord(PrimaryTable);
    Fail(text(kUnknownError));
  }
  if (Status != kStatusOk) earlier.Restore();
  return Status == kStatusOk;
}

bool TTextFileOpr::ReadLines(bool zeroAmountFilter, const TFieldInfos& columns) {
  RecordTable* table = PrimaryTable;
  if (!table) throw OrdalError(text(kUnknownError));
  int accountField = -1;
  int amountField = -1;
  if (HasPrimaryFields()) {
    const QByteArray account = valueOf(PrimaryFields(), "AccField");
    const QByteArray amount = valueOf(PrimaryFields(), "AmtField");
    if (!account.isEmpty()) accountField = table->FieldIndex(account);
    if (!amount.isEmpty()) amountField = table->FieldIndex(amount);
  }
  int nameField = -1;
  if (HasNameField()) {
    nameField = table->FieldIndex("xEacNam");
    if (nameField < 0) nameField = table->FieldIndex("xCltNam");
  }
  const bool checkAccounts = ChecksAccounts();
  const int kind = FileKind;
  const char separator = Separator;

  AmountTotal = Currency();
  const QByteArray content = readWholeFile(FileName);
  if (startsWithUtf8Mark(content))
    throw OrdalError(QStringLiteral("该文件不是GBK编码的文本文件，请另存为ANSI(GBK)编码后再导入."));
  const int64_t lineCount = TextLines::Count(content);
  if (lineCount > std::numeric_limits<int32_t>::max())
    throw OrdalError(QStringLiteral("文件行数过多，无法导入."));
  RecordTotal = int32_t(lineCount);
  ProgressDlg->SetTotal(RecordTotal);

  // One line: true when it became a record, false when it was left out.
  const auto takeLine = [&](QByteArrayView rawLine) -> bool {
    const QByteArrayView line = TrimRecordLine(rawLine, separator);
    if (HoldsNoValue(line, separator)) return false;
    // A line of GBK text splits at character boundaries into values of GBK text; only a line
    // that is not needs each value looked at, to name the column.
    const bool lineIsGbk = IsGbkText(line);
    table->Append();
    QByteArrayView rest = line;
    bool more = true;
    int stored = 0;
    for (const TFieldInfo& column : columns) {
      if (column.FieldIndex == -1) continue;  // written as nothing, so nothing to take
      if (!more) break;
      const qsizetype at = FindSeparator(rest, separator);
      const QByteArrayView value = at < 0 ? rest : rest.first(at);
      rest = at < 0 ? QByteArrayView() : rest.sliced(at + 1);
      more = !IsBlank(rest);
      // A value of blanks alone is no value: the line's end would lose it on the way back.
      if (column.FieldIndex < 0 || IsBlank(value)) continue;
      if (!lineIsGbk && !IsGbkText(value)) {
        throw ConversionError(QStringLiteral("“%1”不是GBK编码的文字.").arg(column.DisplayName));
      }
      QByteArray text = value.toByteArray();
      if (column.FieldIndex == nameField)
        text = NormaliseName(text, kind);
      else if (column.FieldIndex == accountField)
        text = CleanAccount(text);  // before it is stored: with its hyphens it may not fit
      if (IsBlank(text)) continue;
      table->SetAsText(column.FieldIndex, text);
      // Nor is one that its width cuts down to nothing or to blanks.
      const FieldDef& def = table->Field(column.FieldIndex);
      if (def.type == FieldType::Text && text.size() > def.size &&
          IsBlank(table->AsText(column.FieldIndex))) {
        table->SetNull(column.FieldIndex);
        continue;
      }
      ++stored;
    }
    // Nothing left to hold: an empty line in all but form.
    if (stored == 0) {
      table->Cancel();
      return false;
    }
    Currency amount;
    if (amountField >= 0) {
      // Zero as it would be stored: 0.004 makes a record of 0.00 just as 0 does.
      amount = RoundAmount(table->AsCurrency(amountField));
      if (zeroAmountFilter && amount.IsNegligible()) {
        table->Cancel();
        return false;
      }
      if (!table->IsNull(amountField)) table->SetAsCurrency(amountField, amount);
    }
    if (checkAccounts && accountField >= 0 && !IsAllDigits(table->AsText(accountField)))
      NonDigitAccountSeen = true;
    const Currency total = CheckedSum(AmountTotal, amount);
    table->Post();
    AmountTotal = total;
    return true;
  };

  TextLines lines(content);
  int lineNumber = 0;
  int filtered = 0;
  while (!lines.AtEnd()) {
    if (CancelRequested()) break;
    const QByteArrayView line = lines.Next();
    ++lineNumber;
    try {
      if (!takeLine(line)) ++filtered;
    } catch (const OrdalError& e) {
      if (e.message().isEmpty())
        throw OrdalError(QStringLiteral("导入第 %1 行发生未知错误.").arg(lineNumber));
      throw OrdalError(QStringLiteral("导入第 %1 行发生错误: %2").arg(lineNumber).arg(e.message()));
    } catch (...) {
      throw OrdalError(QStringLiteral("导入第 %1 行发生未知错误.").arg(lineNumber));
    }
    ProgressDlg->Step();
  }
  if (ProgressDlg->Cancelled()) {
    Status = kStatusCancelled;
    return false;
  }
  if (filtered > 0) {
    CurrentPrompter().MsgBox(QStringLiteral("导入成功，过滤掉 %1 行无效数据.").arg(filtered),
                             MsgKind::Information, MsgButtons::Ok);
  }
  return true;
}

// --- export -----------------------------------------------------------------------------

bool TTextFileOpr::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("写入Text文件"));
  try {
    std::vector<RecordTable*> tables;
    std::vector<TFieldInfos> maps;
    QStringList names;
    const auto add = [&](RecordTable* table, bool firstTable, const QString& name) {
      TFieldInfos columns;
      if (table) BuildColumnMap(*table, FileKind, firstTable, columns);
      tables.push_back(table);
      maps.push_back(std::move(columns));
      names.append(name);
    };
    switch (FileKind) {
      case kPayrollData:
      case kWithholdingData:
      case kBatchData:
        add(PrimaryTable, false, FileName);
        break;
      case kPayrollReturn: {
        add(PrimaryTable, true, FileName);
        add(SecondaryTable, false, SecondFileName);
        if (PrimaryTable && SecondaryTable) {
          const QFileInfo first(FileName);
          ProgressDlg->SetCaption(QDir::toNativeSeparators(first.path()) + QDir::separator() +
                                  first.fileName() + QLatin1Char(' ') +
                                  QFileInfo(SecondFileName).fileName());
        } else if (SecondaryTable) {
          ProgressDlg->SetCaption(SecondFileName);
        }
        break;
      }
      default:
        Fail(QStringLiteral("该文件类型不支持写入Text文件."));
        return false;
    }
    WriteTextFiles(tables, maps, names);
    if (ProgressDlg->Cancelled()) Status = kStatusCancelled;
  } catch (const std::exception& e) {
    Fail(FailureTextOf(e));
  } catch (...) {
    Fail(text(kUnknownError));
  }
  return Status == kStatusOk;
}

bool TTextFileOpr::WriteTextFiles(const std::vector<RecordTable*>& tables,
                                  const std::vector<TFieldInfos>& columnMaps,
                                  const QStringList& fileNames) {
  qint64 total = 0;
  for (const RecordTable* table : tables)
    if (table) total += table->RecordCount();
  RecordTotal = int32_t(std::min<qint64>(total, std::numeric_limits<int32_t>::max()));
  ProgressDlg->SetTotal(RecordTotal);

  // Each file is completed beside its target; none replaces its target before all are
  // complete, so a failed or cancelled export leaves every target as it was.
  SafeSaveGroup files;
  const char separator = Separator;
  QByteArray chunk;
  chunk.reserve(kWriteChunk + 4096);
  for (size_t t = 0; t < tables.size(); ++t) {
    const RecordTable* table = tables[t];
    if (!table) continue;
    const TFieldInfos& columns = columnMaps[t];
    SafeSave& file = files.Add(fileNames[qsizetype(t)]);
    chunk.clear();
    const int count = table->RecordCount();
    for (int row = 0; row < count; ++row) {
      if (CancelRequested()) return false;
      for (const TFieldInfo& column : columns) {
        const int field = column.FieldIndex;
        if (field == -1) continue;
        if (field == -2) {
          chunk += "0.00";
        } else if (isAmountColumn(column.DisplayName)) {
          // An empty amount has no number: the conversion error fails the export.
          const Currency amount =
              table->Field(field).type == FieldType::Currency && !table->IsNullAt(row, field)
                  ? table->CurrencyAt(row, field)
                  : Currency::Parse(table->TextAt(row, field));
          chunk += amount.ToFixed2().toLatin1();
        } else {
          const QByteArray value = table->TextAt(row, field);
          checkWritable(value, separator, row + 1, column.DisplayName);
          chunk += value;
        }
        chunk += separator;
      }
      chunk += "\r\n";
      if (chunk.size() >= kWriteChunk) {
        file.Write(chunk);
        chunk.clear();
      }
      ProgressDlg->Step();
    }
    file.Write(chunk);
  }
  files.Commit();
  return true;
}

}  // namespace ordal
