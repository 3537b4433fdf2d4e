/*
 * Imports payroll, withholding and batch records from an Excel sheet and writes data and return
 * files out as workbooks. Port describes the format and creates its instances. DoRead goes through
 * ReadSheet to takeSheetRows, which finds the column of each entry, converts the cells and posts
 * the rows that pass, while refused and left-out rows are noted in Report. ReadSheet keeps what it
 * needs to undo a pass, because the rows may have to be taken a second time. DoWrite hands one
 * column map per table to WriteWorkbook. The file name, file kind, tables and progress window must
 * be set before either runs.
 */
#include "porting/excel_format.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <span>

#include "datafiles/column_map.h"
#include "datafiles/port_format.h"
#include "feedback/progress.h"
#include "feedback/source_place.h"
#include "porting/excel_batch_rules.h"
#include "porting/excel_cell.h"
#include "porting/excel_sheet.h"
#include "porting/excel_sheet_reading.h"
#include "porting/excel_workbook.h"
#include "porting/heading_row.h"
#include "porting/import_value_rules.h"
#include "porting/mapped_columns.h"
#include "porting/source_rows.h"
#include "porting/source_value.h"
#include "porting/total_rows.h"
#include "porting/xlsx_writer.h"
#include "records/file_kind.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QString excelFilter() { return QStringLiteral("Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls"); }

PortCommand command(PortDirection direction) {
  PortCommand c;
  c.Direction = direction;
  c.Filter = excelFilter();
  c.DefaultExtension = QStringLiteral(".xls");
  if (direction == PortDirection::Import) {
    c.Name = QStringLiteral("miExcelTo");
    c.Caption = QStringLiteral("从Excel文件导入...");
    // These kinds have to agree with ReadKinds in Port and with the kinds DoRead accepts; return
    // files are offered for export alone.
    c.DocumentKinds = {kPayrollData, kWithholdingData, kBatchData};
    c.Title = QStringLiteral("读取Excel文件");
    c.Options = {PortOption::StartRow, PortOption::StartColumn, PortOption::ClearExisting,
                 PortOption::ColumnTitles};
  } else {
    c.Name = QStringLiteral("miToExcel");
    c.Caption = QStringLiteral("导出到Excel文件...");
    c.Section = 1;
    c.DocumentKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn};
    c.EveryDocument = true;
    c.Title = QStringLiteral("写入Excel文件");
    c.OffersToOpen = true;
  }
  return c;
}

// The field a "name=value" line of the fields list names; -1 when there is none.
int namedField(const RecordTable& table, const QList<QByteArray>* lines, const QByteArray& name) {
  if (!lines) return -1;
  for (const QByteArray& line : *lines) {
    const qsizetype eq = line.indexOf('=');
    // A line that starts with the equals sign has no name and is passed over; the first matching
    // line decides.
    if (eq > 0 && EqualsIgnoreCase(line.left(eq), name)) return table.FieldIndex(line.mid(eq + 1));
  }
  return -1;
}

}  // namespace

ExcelFormat::ExcelFormat() : FileFormat() {
  // These suit a sheet with its headings in row 1; for an import, Create in Port replaces both
  // with the user's settings.
  StartCol = 1;
  StartRow = 2;
}

const PortFormat& ExcelFormat::Port() {
  // Built by the lambda on the first call; later calls return the same object.
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("Excel文件");
    d.ShortName = QStringLiteral("excel");
    d.Filter = excelFilter();
    d.ChosenByExtension = true;
    d.ReadKinds = {kPayrollData, kWithholdingData, kBatchData};
    d.WriteKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn};
    d.Commands = {command(PortDirection::Import), command(PortDirection::Export)};
    d.Create = [](PortDirection direction, uint8_t kind, const PortSettings& settings) {
      auto op = std::make_unique<ExcelFormat>();
      // An export writes from the top left cell and uses neither the start cell nor the mapping,
      // so only an import takes them over.
      if (direction == PortDirection::Import) {
        op->StartRow = settings.StartRow;
        op->StartCol = settings.StartColumn;
        op->Mapping = settings.Mapping;
        NameImportFields(*op, kind);
      }
      return std::unique_ptr<FileFormat>(std::move(op));
    };
    return d;
  }());
  return format;
}

bool ExcelFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从Excel文件读取"));
  bool result = false;
  // Exceptions are not caught here: they go on to the caller, after ReadSheet has undone the rows
  // it took.
  if (!PrimaryTable) throw OrdalError(UnknownErrorText());
  if (FileKind == kPayrollData || FileKind == kWithholdingData || FileKind == kBatchData) {
    FieldInfos map;
    BuildColumnMap(*PrimaryTable, FileKind, false, map);
    // takeRows is true for payroll and withholding, where a row needs its first three entries and
    // an amount; batch rows go through BatchRowRules.
    result = ReadSheet(FileKind != kBatchData, map);
  } else {
    Fail(QStringLiteral("该文件类型不支持从Excel文件读取."));
    return false;
  }
  // takeSheetRows ends a cancelled loop with true, so the cancel is recognised here and turns the
  // result into false.
  if (ProgressDlg->Cancelled()) {
    CancelPendingRecord(PrimaryTable);
    Status = kStatusCancelled;
    return false;
  }
  return result;
}

namespace {

// A cell as the value rules take it.
SourceValue sourceOf(const ExcelSheet& sheet, const ExcelCell* cell) {
  if (!cell) return SourceValue();
  switch (cell->type) {
    case ExcelCell::Type::Number:
      return SourceValue::OfNumber(cell->number);
    case ExcelCell::Type::Date:
      return SourceValue::OfDate(cell->number);
    case ExcelCell::Type::FormulaWithoutValue:
      return SourceValue{SourceValue::Kind::FormulaWithoutValue, QString(), 0};
    // Booleans and errors take the cell's text along, because takeSheetRows uses it as the row's
    // value; for numbers and dates it fetches the text itself.
    case ExcelCell::Type::Boolean:
      return SourceValue{SourceValue::Kind::Boolean, sheet.TextOf(*cell), cell->number};
    case ExcelCell::Type::Error:
      return SourceValue{SourceValue::Kind::Error, sheet.TextOf(*cell), 0};
    case ExcelCell::Type::Text:
      break;
  }
  return SourceValue::OfText(sheet.TextOf(*cell));
}

// The cell of a row at a column; the row's cells are in column order.
const ExcelCell* cellAt(std::span<const ExcelCell> row, int column) {
  // Finds the first cell that is not left of the column. Rows may have gaps: with cells in columns
  // 1, 3 and 4, a search for 2 lands on 3 and gives null. The result points into the span and owns
  // nothing.
  const auto it = std::lower_bound(row.begin(), row.end(), column,
                                   [](const ExcelCell& c, int key) { return c.column < key; });
  return it != row.end() && it->column == column ? &*it : nullptr;
}

bool isAscii(const QByteArray& bytes) {
  // All bytes are merged with OR, so a single byte of 0x80 or more shows in the one test at the
  // end. Empty text counts as ASCII.
  unsigned char any = 0;
  for (const char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Errors, booleans and formulas without a result are not blank, so they reach the rules as content
// instead of passing for a missing entry.
bool isBlankSource(const SourceValue& value) {
  return value.kind == SourceValue::Kind::Empty ||
         (value.kind == SourceValue::Kind::Text && NormaliseBlanks(value.text).isEmpty());
}

}  // namespace

// Null means that the failure has already been told through Fail, and the caller has only to
// return false.
std::unique_ptr<ExcelSheetReading> ExcelFormat::LoadSheet() {
  if (IsWorkbookOpenElsewhere(FileName)) {
    Fail(QStringLiteral("该文件已经打开，请先关闭."));
    return nullptr;
  }
  return ExcelSheetReading::OfWorkbook(FileName);
}

bool ExcelFormat::ReadSheet(bool takeRows, const FieldInfos& map) {
  AmountTotal = Currency();
  const std::unique_ptr<ExcelSheetReading> reading = LoadSheet();
  if (!reading) return false;
  // What the rows change, as it was before them: a sheet that fails part way, or whose rows
  // must be taken again, leaves nothing of the rows taken.
  const ImportReport report = Report;
  const int records = PrimaryTable->RecordCount();
  const int32_t startRow = StartRow;
  const int32_t recordTotal = RecordTotal;
  // StartRow and RecordTotal are included because takeSheetRows changes both: by titles, StartRow
  // moves to the row below the heading. Truncate keeps the records that were there before the
  // import.
  auto restore = [&] {
    Report = report;
    PrimaryTable->Truncate(records);
    StartRow = startRow;
    RecordTotal = recordTotal;
    AmountTotal = Currency();
  };
  try {
    std::optional<bool> result = takeSheetRows(takeRows, map, *reading);
    // No value means that the pass has to be repeated. Undoing it first keeps rows and findings
    // from appearing twice.
    if (!result) {
      restore();
      reading->Restart();
      result = takeSheetRows(takeRows, map, *reading);
    }
    return *result;
  } catch (...) {
    // The rows go before the error is passed on, so the caller finds the record count it started
    // with.
    restore();
    throw;
  }
}

// Takes rows while the sheet is still being read. Gives nullopt when the reading broke off and the
// rows must be taken again, false when a failure was told through Fail, and true otherwise, also
// after a cancel or when rows were left out.
std::optional<bool> ExcelFormat::takeSheetRows(bool takeRows, const FieldInfos& map,
                                               ExcelSheetReading& reading) {
  RecordTable& table = *PrimaryTable;
  const QList<QByteArray>* fields = HasPrimaryFields() ? &PrimaryFields() : nullptr;
  const int amtField = namedField(table, fields, "AmtField");
  AmountTotal = Currency();
  const ExcelSheet& sheet = reading.Sheet();
  // A failure found on the first rows is told only once the whole sheet stands: a damaged
  // sheet is told as such.
  auto wholeSheetStands = [&] { return reading.ReadAll(); };
  // The heading search and the template check look at the top rows, so these must be read before
  // anything is decided.
  if (!reading.ReadPast(std::max(HeadingRow::kSearchedRows, Mapping.headingRow)))
    return std::nullopt;

  // By titles: the data start below the heading row, each entry in the column of its title.
  const bool byTitle = Mapping.IsByTitle();
  std::optional<HeadingRow> heading;
  MappedColumns mapped;
  if (byTitle) {
    const std::vector<QStringList> top = SourceRows::OfSheet(sheet, 1, HeadingRow::kSearchedRows);
    // A heading row set in the mapping is used as it is; with 0 the top rows are searched for one.
    heading = Mapping.headingRow > 0 ? HeadingRow::At(top, Mapping.headingRow)
                                     : HeadingRow::Find(top, FileKind, map);
    if (!heading) {
      if (!wholeSheetStands()) return std::nullopt;
      Fail(Mapping.headingRow > 0
               ? QStringLiteral("工作表的第%1行没有内容，无法作为标题行.").arg(Mapping.headingRow)
               : QStringLiteral("工作表的前%1行中找不到标题行（至少两个栏目的标题与字段相符），"
                                "请指定各字段对应的栏目或按固定列顺序导入.")
                     .arg(HeadingRow::kSearchedRows));
      return false;
    }
    mapped = MappedColumns::Resolve(Mapping, FileKind, map, *heading);
    if (const QString why = mapped.Refusal(); !why.isEmpty()) {
      if (!wholeSheetStands()) return std::nullopt;
      Fail(why + u'.');
      return false;
    }
    // The rows above the heading are handed over as well: for a heading in row 3, rows 1 and 2.
    // Data then start in row 4, whatever StartRow was before.
    mapped.AddFindings(*heading, {top.begin(), top.begin() + (heading->row - 1)}, true, Report);
    StartRow = heading->row + 1;
  }

  // The count of rows is known once the whole sheet is in; until then the progress counts
  // without it.
  const bool cancelledBefore = ProgressDlg->Cancelled();
  bool totalSet = false;
  auto setTotal = [&](int stepsTaken) {
    // Does its work once, at the first call after the sheet is complete. The steps already made
    // are made again after SetTotal: a call at row 12 with StartRow 2 makes 10. It needs the final
    // StartRow, so it must not be called before the heading is placed.
    if (totalSet || cancelledBefore || !reading.Complete()) return;
    RecordTotal = std::max(0, sheet.LastRow() - StartRow + 1);
    ProgressDlg->SetTotal(RecordTotal);
    for (int i = 0; i < stepsTaken; ++i) ProgressDlg->Step();
    totalSet = true;
  };
  setTotal(0);

  const bool batch = FileKind == kBatchData;
  bool shortLayout = false;
  // Only a sheet read by position has to follow the template; by titles its columns may stand in
  // another order.
  if (batch && !byTitle) {
    const BatchSheetLayout layout = CheckBatchHeaders(sheet, StartCol, map);
    if (layout == BatchSheetLayout::Mismatch) {
      if (!wholeSheetStands()) return std::nullopt;
      setTotal(0);
      Fail(BatchTemplateMismatchMessage());
      return false;
    }
    shortLayout = layout == BatchSheetLayout::Short;
  }
  BatchRowRules batchRules(sheet, map, StartCol);
  // The rules must look at the same columns as the values read below, and at the heading row that
  // was found.
  if (byTitle) batchRules.UseColumns(mapped.columnOf, heading->row);
  const ImportValueRules rules(FileKind, table);
  const QString flagLabel = TaxResidentFlagLabel();
  const QString taxCountryLabel = TaxCountryLabel();

  // Where entry k of the map stands on the sheet; 0 for the flag column a short layout lacks.
  std::vector<int> columnOf(map.size(), 0);
  // From here on both ways of reading go through columnOf, where 0 means that the sheet has no
  // such column. By position, if StartCol is 1 and the missing flag is entry 5, entry 6 stands in
  // column 6.
  if (byTitle) {
    columnOf = mapped.columnOf;
  } else {
    int skipped = 0;
    for (size_t k = 0; k < map.size(); ++k) {
      if (shortLayout && TrimText(map[k].DisplayName) == flagLabel) {
        ++skipped;
        continue;
      }
      columnOf[k] = StartCol + int(k) - skipped;
    }
  }
  // Counts the entries without a column up to and including k. It is called for entries that have
  // one, so the result is the count before k: for columns 1, 2, 0, 3, entry 3 gives 1.
  auto skippedBefore = [&](size_t k) {
    int skipped = 0;
    for (size_t j = 0; j <= k && j < map.size(); ++j)
      if (columnOf[j] == 0) ++skipped;
    return skipped;
  };

  // A total row at the foot of an HR export is never a record: left out, its amount compared.
  TotalRows totals;
  // map.size() stands for not found, and the uses below test for it. The first matching name entry
  // is kept, but the last matching amount entry.
  size_t nameEntry = map.size();
  size_t amountEntry = map.size();
  for (size_t k = 0; k < map.size(); ++k) {
    const QString key = TrimText(map[k].DisplayName);
    if (nameEntry == map.size() &&
        (key == QStringLiteral("户名") || key == QStringLiteral("客户姓名*")))
      nameEntry = k;
    if (amtField >= 0 && map[k].FieldIndex == amtField) amountEntry = k;
  }
  // Gives the total word when row r is a total row. A filled name that is no such word settles the
  // row as a record; with an empty name the first filled cell decides. By position no row is taken
  // for a total.
  auto totalWordOf = [&](int r) -> std::optional<QString> {
    if (!byTitle) return std::nullopt;
    if (nameEntry < map.size() && columnOf[nameEntry] > 0) {
      const QString name = sheet.CellText(r, columnOf[nameEntry]).value_or(QString());
      if (TotalRows::IsTotalWord(name)) return name;
      if (!TrimText(name).isEmpty()) return std::nullopt;
    }
    // HR exports often write 合计 into their first column and leave the name empty.
    const int last = sheet.LastColumnOf(r);
    for (int c = 1; c <= last; ++c) {
      const std::optional<QString> text = sheet.CellText(r, c);
      if (!text || TrimText(*text).isEmpty()) continue;
      if (TotalRows::IsTotalWord(*text)) return *text;
      return std::nullopt;
    }
    return std::nullopt;
  };

  // The column titles as findings name them, worked out once.
  std::vector<QString> titles(map.size());
  for (size_t k = 0; k < map.size(); ++k) titles[k] = TrimText(map[k].DisplayName);
  std::vector<bool> isTaxCountry(map.size());
  for (size_t k = 0; k < map.size(); ++k) isTaxCountry[k] = titles[k] == taxCountryLabel;

  int taken = 0;
  // These buffers live outside handleRow so that their storage is reused from row to row. values
  // holds the text for the batch rules and findings, sources the typed values to be converted.
  std::vector<ConvertedValue> converted(map.size());
  RowValues values;
  std::vector<SourceValue> sources;
  // Takes one row: sets a total row aside, reads the cells, looks for missing entries, converts,
  // and only then appends a record. A return before Append leaves the table as it was, with the
  // reason in Report.
  auto handleRow = [&](int r) {
    if (const std::optional<QString> word = totalWordOf(r)) {
      std::optional<QString> amount;
      if (amountEntry < map.size() && columnOf[amountEntry] > 0) {
        amount = sheet.CellAmountText(r, columnOf[amountEntry]);
        const ExcelCell* cell = sheet.Cell(r, columnOf[amountEntry]);
        // Such a cell has no figure to compare, so a note saying so takes the place of the amount.
        if (cell && cell->type == ExcelCell::Type::FormulaWithoutValue)
          amount = QStringLiteral("公式，没有计算结果");
      }
      totals.AddTotal(SourcePlace{LinePlace(r), r, QString(), QString()}, *word, amount, Report);
      return;
    }
    values.assign(map.size(), std::nullopt);
    sources.assign(map.size(), SourceValue());
    const std::span<const ExcelCell> rowCells = sheet.RowCells(r);
    for (size_t k = 0; k < map.size(); ++k) {
      if (columnOf[k] == 0) continue;
      const ExcelCell* cell = cellAt(rowCells, columnOf[k]);
      sources[k] = sourceOf(sheet, cell);
      // A blank cell leaves values[k] at nullopt, which is what the tests for missing entries rely
      // on.
      if (!isBlankSource(sources[k])) {
        // The cell's text as it stands; a source of text carries it already.
        values[k] = sources[k].kind == SourceValue::Kind::Number ||
                            sources[k].kind == SourceValue::Kind::Date ||
                            sources[k].kind == SourceValue::Kind::FormulaWithoutValue
                        ? sheet.TextOf(*cell)
                        : sources[k].text;
      }
      // Only the source is replaced: values keeps the sheet's own text for the batch rules and
      // findings, while the conversion starts from the code.
      if (isTaxCountry[k] && sources[k].kind == SourceValue::Kind::Text &&
          NormaliseBlanks(sources[k].text) == QStringLiteral("美国"))
        sources[k] = SourceValue::OfText(QStringLiteral("USA"));
    }
    auto placeOf = [&](size_t k) {
      // An entry without a column is placed where the fixed order would put it, so a finding can
      // still name a cell: entry 2 with StartCol 1 gives column 3.
      const int column = columnOf[k] > 0 ? columnOf[k] : StartCol + int(k);
      return SourcePlace{ExcelCellName(r, column), r, titles[k], QString()};
    };
    auto rowPlace = [r] { return SourcePlace{LinePlace(r), r, QString(), QString()}; };

    bool rowOk = true;
    bool leftOut = false;
    if (takeRows) {
      // The first empty entry of the three ends the row, so it gets one finding and not three. An
      // entry beyond the map counts as empty.
      for (size_t k = 0; k < 3; ++k) {
        if (k < map.size() && values[k]) continue;
        Report.AddLeftOut(k < map.size() ? placeOf(k) : rowPlace(),
                          QStringLiteral("第%1行%2为空，未导入.")
                              .arg(r)
                              .arg(k < map.size() ? TrimText(map[k].DisplayName) : QString()));
        return;
      }
    } else {
      // The account-opening rules come first: a row left empty inside the sheet misses its
      // required items, as the bank's template has it.
      for (size_t k = 0; k < map.size(); ++k) {
        if (columnOf[k] == 0) continue;
        // The loop goes on after a violation, so one import can report several entries of the same
        // row. All values of the row are already filled in, not just those up to k.
        if (std::optional<QString> v = batchRules.Check(r, int(k), values, skippedBefore(k))) {
          Report.AddError(placeOf(k), values[k].value_or(QString()), *v);
          rowOk = false;
        }
      }
      bool any = false;
      for (size_t k = 0; k < values.size() && !any; ++k) any = values[k].has_value();
      // Called an empty row only if no rule objected; otherwise the same row would be reported
      // twice.
      if (!any && rowOk) {
        Report.AddLeftOut(rowPlace(), QStringLiteral("第%1行为空行，未导入.").arg(r));
        return;
      }
    }
    // Goes on after a failed entry, so that the other bad cells of the row are reported in the
    // same pass.
    for (size_t k = 0; k < map.size(); ++k) {
      converted[k] = ConvertedValue();
      const int field = map[k].FieldIndex;
      if (field < 0 || columnOf[k] == 0) {
        // There is nothing to convert: marked as valid and null, the entry neither fails the row
        // nor is written to the record.
        converted[k].ok = true;
        converted[k].isNull = true;
        continue;
      }
      // The place is passed as a function, so the cell name is worked out only if Convert calls
      // it.
      converted[k] = rules.Convert(
          field, sources[k], [&] { return placeOf(k); }, Report);
      if (converted[k].leftOut) leftOut = true;
      if (!converted[k].ok) rowOk = false;
    }
    // The amount the row pays, as it would be stored: none is the format's filter.
    if (takeRows && amtField >= 0 && rowOk) {
      // A row that already failed is not looked at, because it has its findings and is dropped
      // below.
      for (size_t k = 0; k < map.size(); ++k) {
        if (map[k].FieldIndex != amtField || !converted[k].isNull) continue;
        Report.AddLeftOut(placeOf(k), QStringLiteral("第%1行金额为空，未导入.").arg(r));
        return;
      }
    }
    // Decided after all entries are converted and before a record exists, so nothing has to be
    // cancelled.
    if (!rowOk || leftOut) return;

    table.Append();
    Currency amount;
    for (size_t k = 0; k < map.size(); ++k) {
      const int field = map[k].FieldIndex;
      if (field < 0 || converted[k].isNull) continue;
      if (table.Field(field).type == FieldType::Currency) {
        // Currency is stored as the converted amount without a way through text; the one of the
        // amount field is kept for the totals.
        table.SetAsCurrency(field, converted[k].amount);
        if (field == amtField) amount = converted[k].amount;
      } else {
        table.SetAsText(field, converted[k].text);
      }
    }
    // Rules that need several fields run on the filled record. If they fail, it is cancelled
    // before Post and does not enter the totals.
    if (!rules.CheckRecord(table, rowPlace, Report)) {
      table.Cancel();
      return;
    }
    table.Post();
    // The totals change only after Post, so they cover just the records that were kept.
    AmountTotal = CheckedSum(AmountTotal, amount);
    totals.AddTaken(amount);
    ++taken;
  };

  // Reading and taking go side by side, and the end is known only when the sheet is complete: with
  // StartRow 2 and 10 rows, the loop ends at row 12.
  for (int r = StartRow; !cancelledBefore; ++r) {
    if (!reading.ReadPast(r)) return std::nullopt;
    // Must come before the test for the end, which uses the RecordTotal set here.
    setTotal(r - StartRow);
    if (reading.Complete() && r >= StartRow + RecordTotal) break;
    if (CancelRequested()) break;
    handleRow(r);
    ProgressDlg->Step();
  }
  // Also reached after a cancel, with the rows taken up to then.
  Report.SetTaken(taken, AmountTotal);
  return true;
}

bool ExcelFormat::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("写入Excel文件"));
  bool result = false;
  if (FileKind == kPayrollReturn || FileKind == kBatchReturn) {
    // A return file gets a sheet for each of its two tables. For a null table the map stays empty,
    // and WriteWorkbook does not look at it.
    std::vector<FieldInfos> maps(2);
    if (PrimaryTable) BuildColumnMap(*PrimaryTable, FileKind, true, maps[0]);
    if (SecondaryTable) BuildColumnMap(*SecondaryTable, FileKind, false, maps[1]);
    result = WriteWorkbook({PrimaryTable, SecondaryTable}, maps,
                           {SucceededSheetName(), FailedSheetName()});
  } else if (FileKind == kPayrollData || FileKind == kWithholdingData || FileKind == kBatchData) {
    std::vector<FieldInfos> maps(1);
    if (PrimaryTable) BuildColumnMap(*PrimaryTable, FileKind, false, maps[0]);
    result = WriteWorkbook({PrimaryTable}, maps, {QStringLiteral("Sheet1")});
  } else {
    Fail(QStringLiteral("该文件类型不支持写入Excel文件."));
    return false;
  }
  if (ProgressDlg->Cancelled()) {
    Status = kStatusCancelled;
    return false;
  }
  return result;
}

// Writes headings, records and widths sheet by sheet and commits once at the end; a cancel or an
// error leaves before that. Tables and maps belong together by index.
bool ExcelFormat::WriteWorkbook(const std::vector<RecordTable*>& tables,
                                const std::vector<FieldInfos>& maps,
                                const QStringList& sheetNames) {
  using Style = XlsxWriter::Style;
  XlsxWriter writer(FileName);

  RecordTotal = 0;
  for (const RecordTable* t : tables)
    if (t) RecordTotal += t->RecordCount();
  ProgressDlg->SetTotal(RecordTotal);

  for (size_t i = 0; i < tables.size(); ++i) {
    const RecordTable* table = tables[i];
    // A null table still gets its sheet, so the number of sheets is fixed; a missing second table
    // becomes Sheet2.
    const int sheet = writer.AddSheet(table ? sheetNames.value(qsizetype(i))
                                            : QStringLiteral("Sheet%1").arg(i + 1));
    if (!table) continue;
    if (CancelRequested()) return false;
    // One row goes to the heading, hence a table of exactly kExcelMaxRows records is already too
    // long.
    if (table->RecordCount() >= kExcelMaxRows)
      throw OrdalError(
          QStringLiteral("记录数超过Excel工作表的最大行数 %1.").arg(kExcelMaxRows - 1));
    const FieldInfos& map = maps[i];

    std::vector<Style> styles(map.size());
    std::vector<int> widths(map.size());
    for (size_t k = 0; k < map.size(); ++k) {
      Style& style = styles[k];
      style.bordered = true;
      const int field = map[k].FieldIndex;
      // Entries without a table field are told apart by their index: -2 is written as a zero
      // amount, -1 as a blank cell.
      if (field == -2) {
        style.numberFormat = QStringLiteral("#,##0.00");
      } else if (field >= 0) {
        const FieldDef& def = table->Field(field);
        style.numberFormat = def.type == FieldType::Text ? QStringLiteral("@") : def.displayFormat;
      }
      writer.WriteText(sheet, 0, int(k), map[k].DisplayName, Style{QString(), true, true});
      widths[k] = DisplayWidthOf(map[k].DisplayName);
    }

    std::vector<int> formats(map.size());
    // Each style is turned into a format number once per column, so the cell writes below need not
    // pass the whole style.
    for (size_t k = 0; k < map.size(); ++k) formats[k] = writer.FormatOf(styles[k]);
    // The largest amount measured so far, of each sign: one no larger and of the same sign is
    // never shown wider, and formatting every amount only to measure it costs more than
    // writing it.
    struct Measured {
      bool any = false;
      uint64_t magnitude = 0;
    };
    // Two slots per column, the second for negative amounts: the minus sign makes -5.00 wider than
    // 5.00, so the signs cannot share a maximum.
    std::vector<std::array<Measured, 2>> measured(map.size());
    QByteArray bytes;
    const int count = table->RecordCount();
    for (int row = 0; row < count; ++row) {
      if (CancelRequested()) return false;
      for (size_t k = 0; k < map.size(); ++k) {
        const int field = map[k].FieldIndex;
        const int column = int(k);
        // The test for -2 comes before IsNullAt, because it is no index the table could look up.
        if (field == -1 || (field != -2 && table->IsNullAt(row, field))) {
          writer.WriteBlank(sheet, row + 1, column, formats[k]);
        } else if (field == -2) {
          writer.WriteNumber(sheet, row + 1, column, 0, formats[k]);
          widths[k] = std::max(widths[k], 4);
        } else {
          switch (table->Field(field).type) {
            case FieldType::Text: {
              // AppendTextAt adds to what the buffer holds, so it is emptied for each cell.
              bytes.resize(0);
              table->AppendTextAt(row, field, bytes);
              if (isAscii(bytes)) {
                // GBK keeps ASCII as it is: the text's width is its length.
                writer.WriteAsciiText(sheet, row + 1, column, bytes, formats[k]);
                widths[k] = std::max(widths[k], int(bytes.size()));
                break;
              }
              const QString value = FromGbk(bytes);
              writer.WriteText(sheet, row + 1, column, value, formats[k]);
              widths[k] = std::max(widths[k], DisplayWidthOf(value));
              break;
            }
            case FieldType::Currency: {
              const Currency amount = table->CurrencyAt(row, field);
              writer.WriteNumber(sheet, row + 1, column, amount.ToDouble(), formats[k]);
              const int64_t raw = amount.raw();
              // Negated as unsigned, because the smallest int64_t has no positive counterpart and
              // negating it as signed would overflow.
              const uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
              Measured& m = measured[k][raw < 0 ? 1 : 0];
              // any lets the first amount be measured even if it is zero. After 100.00, a later
              // 99.99 is passed over and 1000.00 is measured.
              if (!m.any || magnitude > m.magnitude) {
                widths[k] = std::max(widths[k], int(amount.ToDisplay().size()));
                m = {true, magnitude};
              }
              break;
            }
            case FieldType::Integer: {
              const int32_t value = table->IntegerAt(row, field);
              writer.WriteNumber(sheet, row + 1, column, value, formats[k]);
              widths[k] = std::max(widths[k], int(QString::number(value).size()));
              break;
            }
          }
        }
      }
      ProgressDlg->Step();
    }
    // Set after the rows, when the widest value is known, with 2 characters of margin and a limit
    // of 100: 10 gives 12, and 99 gives 100.
    for (size_t k = 0; k < map.size(); ++k)
      writer.SetColumn(sheet, int(k), std::min(widths[k] + 2, 100), styles[k]);
  }

  writer.Commit();
  return true;
}

}  // namespace ordal
