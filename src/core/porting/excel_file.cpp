/*
 * Moves payroll, withholding and batch records between record tables and Excel workbooks. DoRead
 * builds the column map and hands it to ReadSheet, which finds values by their position, checks
 * batch rows against the template's rules and appends accepted rows to PrimaryTable. DoWrite
 * builds one map per table, and WriteWorkbook turns each table into a sheet. The outcome travels
 * through the return value together with Status and FailMessage. File name, start cell, file kind
 * and tables have to be set before either runs.
 */
#include "porting/excel_file.h"

#include <QStringList>

#include <algorithm>
#include <exception>

#include "datafiles/port_file_info.h"
#include "porting/excel_batch_rules.h"
#include "porting/excel_sheet.h"
#include "porting/excel_workbook.h"
#include "porting/xlsx_name_offer.h"
#include "porting/xlsx_writer.h"
#include "records/file_kind.h"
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

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QString excelFilter() { return QStringLiteral("Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls"); }

// The field a "name=value" line of the fields list names; -1 when there is none.
int namedField(const RecordTable& table, const QList<QByteArray>* lines, const QByteArray& name) {
  if (!lines) return -1;
  for (const QByteArray& line : *lines) {
    const qsizetype eq = line.indexOf('=');
    // The name must not be empty and is compared without regard to case; the first matching line
    // decides, and the text after the sign is looked up as a field of the table.
    if (eq > 0 && EqualsIgnoreCase(line.left(eq), name)) return table.FieldIndex(line.mid(eq + 1));
  }
  return -1;
}

// A sheet value for a record: GBK, or an error naming the column.
GbkString gbkOf(const QString& value, const QString& label) {
  try {
    return ToGbk(value);
  } catch (const OrdalError& e) {
    throw ConversionError(QStringLiteral("%1: %2").arg(label, e.message()));
  }
}

// How handleRow left a row: Taken was posted, Filtered had no usable data and is only counted,
// Stopped was cancelled while its fields were being filled, and Refused broke a batch rule, which
// ends the whole import.
enum class RowOutcome { Taken, Filtered, Stopped, Refused };

}  // namespace

TExcelFileOpr::TExcelFileOpr() : TFileOpr() {
  // Data start in row 2 because row 1 holds the headings.
  StartCol = 1;
  StartRow = 2;
}

bool TExcelFileOpr::SelectReadFile() {
  TPortFileInfo info;
  info.Title = QStringLiteral("读取Excel文件");
  info.Filter = excelFilter();
  info.DefaultExt = QStringLiteral(".xls");
  info.ForRead = 1;
  info.Option = 0;
  if (!AskPortFile(info)) return false;
  FileName = info.FileName;
  // A start outside 1 to 10 is ignored and the current one stays in force, so an answer of 0
  // leaves the default row 2 in place.
  if (info.StartRow >= 1 && info.StartRow <= 10) StartRow = info.StartRow;
  if (info.StartCol >= 1 && info.StartCol <= 10) StartCol = info.StartCol;
  // The table is emptied here, before the workbook is opened, and the running total is reset with
  // it so that the two stay in step.
  if (info.ClearData) {
    if (PrimaryTable) PrimaryTable->Clear();
    RunningTotal = Currency();
  }
  return true;
}

bool TExcelFileOpr::SelectWriteFile() {
  TPortFileInfo info;
  info.Title = QStringLiteral("写入Excel文件");
  info.Filter = excelFilter();
  info.DefaultExt = QStringLiteral(".xls");
  info.ForRead = 0;
  info.Option = 0;
  if (!AskPortFile(info)) return false;
  const std::optional<QString> name = OfferXlsxInstead(info.FileName, CurrentPrompter());
  if (!name) return false;
  // The name that came out of the offer is the one written, which need not be the one picked in
  // the dialog.
  FileName = *name;
  return true;
}

// Returns true although the import failed. ReadSheet passes the value on, so the failure is
// carried by Status and FailMessage and not by the result.
bool TExcelFileOpr::refuse(const QString& message) {
  CurrentPrompter().MsgBox(message, MsgKind::Error, MsgButtons::Ok);
  // Failed, so that Read removes what this import appended; the message has been shown in
  // its box, so the progress window closes instead of repeating it.
  Status = kStatusFailed;
  FailMessage = message;
  return true;
}

bool TExcelFileOpr::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从Excel文件读取"));
  bool result = false;
  try {
    if (!PrimaryTable) throw OrdalError(text(kUnknownError));
    if (FileKind == kPayrollData || FileKind == kWithholdingData || FileKind == kBatchData) {
      TFieldInfos map;
      BuildColumnMap(*PrimaryTable, FileKind, false, map);
      // takeRows is true for payroll and withholding, where a row needs its first three entries
      // and an amount; batch rows are judged by BatchRowRules instead.
      result = ReadSheet(FileKind != kBatchData, map);
    } else {
      Fail(QStringLiteral("该文件类型不支持从Excel文件读取."));
      return false;
    }
  } catch (const std::exception& e) {
    // The exception may have come between Append and Post, so a half-filled record is dropped
    // before the failure is told.
    CancelPendingRecord(PrimaryTable);
    Fail(FailureTextOf(e));
    return false;
  } catch (...) {
    CancelPendingRecord(PrimaryTable);
    Fail(text(kUnknownError));
    return false;
  }
  // A cancelled loop in ReadSheet still ends with true, so cancelling is recognised here and
  // overrides the result.
  if (ProgressDlg->Cancelled()) {
    CancelPendingRecord(PrimaryTable);
    Status = kStatusCancelled;
    return false;
  }
  return result;
}

// Reads the whole sheet first, then gives its rows to handleRow until the last row, a refusal or a
// cancel. An error in a row leaves as an exception that names the record.
bool TExcelFileOpr::ReadSheet(bool takeRows, const TFieldInfos& map) {
  RecordTable& table = *PrimaryTable;
  const QList<QByteArray>* fields = HasPrimaryFields() ? &PrimaryFields() : nullptr;
  const int accField = namedField(table, fields, "AccField");
  const int amtField = namedField(table, fields, "AmtField");
  int nameField = -1;
  if (HasNameField()) {
    // The name stands in one of two fields, tried in this order. With neither, nameField stays
    // negative and matches no field that is filled below, so no value is normalised as a name.
    nameField = table.FieldIndex("xEacNam");
    if (nameField < 0) nameField = table.FieldIndex("xCltNam");
  }
  AmountTotal = Currency();

  if (IsWorkbookOpenElsewhere(FileName)) {
    Fail(QStringLiteral("该文件已经打开，请先关闭."));
    return false;
  }
  const ExcelSheet sheet = ReadWorkbookSheet(FileName);

  if (!ProgressDlg->Cancelled()) {
    // Data down to row 11 with StartRow 2 give 10 rows; a sheet that ends above StartRow gives 0,
    // and the row loop does not run.
    RecordTotal = std::max(0, sheet.LastRow() - StartRow + 1);
    ProgressDlg->SetTotal(RecordTotal);
  }

  const bool batch = FileKind == kBatchData;
  bool shortLayout = false;
  if (batch) {
    // Values are found by position alone, so the headings are checked before any row is taken and
    // a mismatch is refused with nothing appended.
    const BatchSheetLayout layout = CheckBatchHeaders(sheet, StartCol, map);
    if (layout == BatchSheetLayout::Mismatch) return refuse(BatchTemplateMismatchMessage());
    shortLayout = layout == BatchSheetLayout::Short;
  }
  const BatchRowRules rules(sheet, map, StartCol);
  const QString flagLabel = TaxResidentFlagLabel();
  const QString taxCountryLabel = TaxCountryLabel();
  auto fieldOf = [&](const char* name) { return table.FieldIndex(name); };
  const int countryField = fieldOf("XCNRCOD"), typeField = fieldOf("XCTFTYP");
  const int idField = fieldOf("XCTFIDC"), genderField = fieldOf("XCLTGND");
  auto valueOf = [&](int field) { return field >= 0 ? table.AsText(field) : QByteArray(); };

  int filtered = 0;
  QString violation;
  // Takes one row in stages: reads and checks the values, filters a row without data, then fills
  // and posts a record. Append comes after the checks, so a refused row leaves no pending record.
  auto handleRow = [&](int r) -> RowOutcome {
    RowValues values(map.size());
    int skipped = 0;
    for (size_t k = 0; k < map.size(); ++k) {
      const QString label = TrimText(map[k].DisplayName);
      // The short layout lacks this column: the entry counts as empty, and those after it move one
      // column to the left. If the flag were entry 5 and StartCol 1, entry 6 would be read from
      // column 6 instead of 7.
      if (shortLayout && label == flagLabel) {
        values[k] = QString();
        ++skipped;
        continue;
      }
      const int column = StartCol + int(k) - skipped;
      // An entry without a table field is still read, because the batch rules and the filters look
      // at it; it is left out only when the record is filled.
      const int field = map[k].FieldIndex;
      const bool amount = field >= 0 && table.Field(field).type == FieldType::Currency;
      std::optional<QString> value =
          amount ? sheet.CellAmountText(r, column) : sheet.CellText(r, column);
      // Replaced before the rules run, so both the rules and the record see the code.
      if (label == taxCountryLabel && value && TrimText(*value) == QStringLiteral("美国"))
        value = QStringLiteral("USA");
      // Cuts trailing spaces and control characters and keeps leading ones. A cell of blanks alone
      // is not cut, and the tests below count it as empty.
      if (value && !TrimText(*value).isEmpty()) {
        qsizetype end = value->size();
        while (end > 0 && value->at(end - 1).unicode() <= 32) --end;
        value->truncate(end);
      }
      values[k] = value;
      if (batch) {
        // At this point values holds entries 0 to k and nullopt after them. The first violation
        // ends the import.
        if (std::optional<QString> v = rules.Check(r, int(k), values, skipped)) {
          violation = *v;
          return RowOutcome::Refused;
        }
      }
    }

    auto filled = [&](size_t k) {
      // An index past the map counts as not filled, so a map of fewer than three entries filters
      // the row instead of reading beyond the end.
      return k < values.size() && values[k] && !TrimText(*values[k]).isEmpty();
    };
    if (takeRows) {
      if (!filled(0) || !filled(1) || !filled(2)) return RowOutcome::Filtered;
    } else {
      bool any = false;
      for (size_t k = 0; k < values.size() && !any; ++k) any = filled(k);
      if (!any) return RowOutcome::Filtered;
    }

    table.Append();
    for (size_t k = 0; k < map.size(); ++k) {
      const int field = map[k].FieldIndex;
      if (field < 0 || !values[k]) continue;
      // A cancel can arrive between two fields; the record is then incomplete and has to be taken
      // back.
      if (ProgressDlg->Cancelled()) {
        table.Cancel();
        return RowOutcome::Stopped;
      }
      const QString& value = *values[k];
      const QString label = TrimText(map[k].DisplayName);
      if (field == nameField) {
        table.SetAsText(field, NormaliseName(gbkOf(value, label), FileKind));
      } else if (table.Field(field).type != FieldType::Text && TrimText(value).isEmpty()) {
        // A blank-looking cell is no number; the field stays empty.
        table.SetNull(field);
      } else {
        table.SetAsText(field, gbkOf(value, label));
      }
    }

    if (batch) {
      // The values are read back from the record, so the check sees them as stored; a field the
      // table lacks is passed as empty.
      if (std::optional<QString> warning = IdentityWarning(
              r, valueOf(countryField), valueOf(typeField), valueOf(idField), valueOf(genderField)))
        CurrentPrompter().MsgBox(*warning, MsgKind::Information, MsgButtons::Ok);
    }

    Currency amount;
    // Without an amount field the amount stays zero, which filters a payroll or withholding row
    // and adds nothing to a batch total.
    if (amtField >= 0) amount = RoundAmount(table.AsCurrency(amtField));
    // An amount that rounds to nothing pays nothing: filtered like an empty one.
    if (takeRows && amount.raw() == 0) {
      // The amount is known only once the record is filled, so this filter comes after Append and
      // must cancel the record.
      table.Cancel();
      return RowOutcome::Filtered;
    }
    // An empty amount stays null and is not overwritten with zero.
    if (amtField >= 0 && !table.IsNull(amtField)) table.SetAsCurrency(amtField, amount);
    if (accField >= 0) {
      const GbkString account = CleanAccount(table.AsText(accField));
      table.SetAsText(accField, account);
      // Only noted: the record is posted with such an account all the same.
      if (ChecksAccounts() && !IsAllDigits(account)) NonDigitAccountSeen = true;
    }
    table.Post();
    AmountTotal += amount;
    return RowOutcome::Taken;
  };

  for (int r = StartRow; r < StartRow + RecordTotal; ++r) {
    if (CancelRequested()) break;
    RowOutcome outcome;
    try {
      outcome = handleRow(r);
    } catch (const OrdalError& e) {
      // Records are counted from sheet row 2, so row 2 is record 1, wherever StartRow stands.
      throw OrdalError(QStringLiteral("导入第%1条数据时发生错误：%2").arg(r - 1).arg(e.message()));
    } catch (...) {
      throw OrdalError(QStringLiteral("导入第%1条数据时发生未知错误.").arg(r - 1));
    }
    if (outcome == RowOutcome::Refused) return refuse(violation);
    if (outcome == RowOutcome::Stopped) break;
    if (outcome == RowOutcome::Filtered) ++filtered;
    ProgressDlg->Step();
  }

  if (filtered > 0 && !ProgressDlg->Cancelled())
    CurrentPrompter().MsgBox(QStringLiteral("导入成功，过滤掉 %1 行无效数据.").arg(filtered),
                             MsgKind::Information, MsgButtons::Ok);
  return true;
}

bool TExcelFileOpr::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("写入Excel文件"));
  bool result = false;
  try {
    if (FileKind == kPayrollReturn || FileKind == kBatchReturn) {
      // A return file has two sheets, one for each table. A missing table leaves its map empty,
      // and WriteWorkbook adds a blank sheet in its place.
      std::vector<TFieldInfos> maps(2);
      if (PrimaryTable) BuildColumnMap(*PrimaryTable, FileKind, true, maps[0]);
      if (SecondaryTable) BuildColumnMap(*SecondaryTable, FileKind, false, maps[1]);
      result = WriteWorkbook({PrimaryTable, SecondaryTable}, maps,
                             {SucceededSheetName(), FailedSheetName()});
    } else if (FileKind == kPayrollData || FileKind == kWithholdingData || FileKind == kBatchData) {
      std::vector<TFieldInfos> maps(1);
      if (PrimaryTable) BuildColumnMap(*PrimaryTable, FileKind, false, maps[0]);
      result = WriteWorkbook({PrimaryTable}, maps, {QStringLiteral("Sheet1")});
    } else {
      Fail(QStringLiteral("该文件类型不支持写入Excel文件."));
      return false;
    }
  } catch (const std::exception& e) {
    Fail(FailureTextOf(e));
    return false;
  } catch (...) {
    Fail(text(kUnknownError));
    return false;
  }
  if (ProgressDlg->Cancelled()) {
    // WriteWorkbook only returns false on a cancel; the status is set here.
    Status = kStatusCancelled;
    return false;
  }
  return result;
}

// Writes headings, records and column widths sheet by sheet and commits at the end; a cancel or an
// error leaves before Commit. Tables, maps and names belong together by index.
bool TExcelFileOpr::WriteWorkbook(const std::vector<RecordTable*>& tables,
                                  const std::vector<TFieldInfos>& maps,
                                  const QStringList& sheetNames) {
  using Style = XlsxWriter::Style;
  XlsxWriter writer(FileName);

  RecordTotal = 0;
  for (const RecordTable* t : tables)
    if (t) RecordTotal += t->RecordCount();
  ProgressDlg->SetTotal(RecordTotal);

  for (size_t i = 0; i < tables.size(); ++i) {
    const RecordTable* table = tables[i];
    const int sheet = writer.AddSheet(table ? sheetNames.value(qsizetype(i))
                                            : QStringLiteral("Sheet%1").arg(i + 1));
    if (!table) continue;
    if (CancelRequested()) return false;
    // The heading takes one row, so a table may hold at most kExcelMaxRows - 1 records.
    if (table->RecordCount() >= kExcelMaxRows)
      throw OrdalError(
          QStringLiteral("记录数超过Excel工作表的最大行数 %1.").arg(kExcelMaxRows - 1));
    const TFieldInfos& map = maps[i];

    std::vector<Style> styles(map.size());
    std::vector<int> widths(map.size());
    for (size_t k = 0; k < map.size(); ++k) {
      Style& style = styles[k];
      style.bordered = true;
      const int field = map[k].FieldIndex;
      // Index -2 marks an entry without a table field that is written as a zero amount; -1 marks
      // one that is written blank.
      if (field == -2) {
        style.numberFormat = QStringLiteral("#,##0.00");
      } else if (field >= 0) {
        const FieldDef& def = table->Field(field);
        // The format @ makes Excel treat the cell as text, so digits such as 0012 keep their
        // leading zeros when edited.
        style.numberFormat = def.type == FieldType::Text ? QStringLiteral("@") : def.displayFormat;
      }
      writer.WriteText(sheet, 0, int(k), map[k].DisplayName, Style{QString(), true, true});
      widths[k] = DisplayWidthOf(map[k].DisplayName);
    }

    const int count = table->RecordCount();
    for (int row = 0; row < count; ++row) {
      if (CancelRequested()) return false;
      for (size_t k = 0; k < map.size(); ++k) {
        const int field = map[k].FieldIndex;
        const int column = int(k);
        if (field == -1) {
          writer.WriteBlank(sheet, row + 1, column, styles[k]);
        } else if (field == -2) {
          writer.WriteNumber(sheet, row + 1, column, 0, styles[k]);
          // The zero is shown as 0.00, which is 4 characters.
          widths[k] = std::max(widths[k], 4);
        } else if (table->IsNullAt(row, field)) {
          writer.WriteBlank(sheet, row + 1, column, styles[k]);
        } else {
          switch (table->Field(field).type) {
            case FieldType::Text: {
              const QString value = FromGbk(table->TextAt(row, field));
              writer.WriteText(sheet, row + 1, column, value, styles[k]);
              widths[k] = std::max(widths[k], DisplayWidthOf(value));
              break;
            }
            case FieldType::Currency: {
              const Currency amount = table->CurrencyAt(row, field);
              writer.WriteNumber(sheet, row + 1, column, amount.ToDouble(), styles[k]);
              widths[k] = std::max(widths[k], int(amount.ToDisplay().size()));
              break;
            }
            case FieldType::Integer: {
              const int32_t value = table->IntegerAt(row, field);
              writer.WriteNumber(sheet, row + 1, column, value, styles[k]);
              widths[k] = std::max(widths[k], int(QString::number(value).size()));
              break;
            }
          }
        }
      }
      ProgressDlg->Step();
    }
    // Widths are final only after the last row. Two characters are added and 100 is the limit: 4
    // gives 6, and 120 gives 100.
    for (size_t k = 0; k < map.size(); ++k)
      writer.SetColumn(sheet, int(k), std::min(widths[k] + 2, 100), styles[k]);
  }

  writer.Commit();
  OpenAfterExport =
      CurrentPrompter().MsgBox(QStringLiteral("导出成功，是否打开Excel查看？"), MsgKind::Question,
                               MsgButtons::YesNo) == MsgResult::Yes;
  return true;
}

}  // namespace ordal
