/*
 * Moves records between a record table and delimited text files, and describes that format to the
 * program's import and export commands. An import runs from DoRead through ReadLines, which takes
 * plain GBK straight from its bytes and decodes anything else before splitting it into records. An
 * export runs from DoWrite, which pairs tables with column maps and file names, to WriteTextFiles,
 * which writes finished blocks of lines and commits the files together at the end. Both directions
 * share the progress dialog, which also carries cancellation, and leave their outcome in Status.
 */
#include "porting/text_format.h"
#include "files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "crypto/parallel_cipher.h"
#include "datafiles/column_map.h"
#include "datafiles/port_format.h"
#include "feedback/progress.h"
#include "feedback/source_place.h"
#include "files/safe_save_group.h"
#include "porting/heading_row.h"
#include "porting/mapped_columns.h"
#include "porting/source_rows.h"
#include "porting/text_decoding.h"
#include "porting/text_line_blocks.h"
#include "porting/text_lines.h"
#include "porting/text_record_import.h"
#include "porting/text_records.h"
#include "porting/titled_text.h"
#include "porting/total_rows.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// text() decodes these narrow literals as UTF-8, so they must be compiled with UTF-8 as the
// execution character set, or the filters come out garbled.
const char kTextFilter[] = "文本文件(*.txt)|*.txt";
const char kTextReadFilter[] = "文本文件(*.txt;*.csv)|*.txt;*.csv";
const char kTextExtension[] = ".txt";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The DocumentKinds set here repeat the ReadKinds and WriteKinds in Port() and the kinds DoRead
// and DoWrite accept. A new kind has to be added in all these places, or a command is offered that
// then fails.
PortCommand command(PortDirection direction) {
  PortCommand c;
  c.Direction = direction;
  c.DefaultExtension = QString::fromLatin1(kTextExtension);
  if (direction == PortDirection::Import) {
    c.Name = QStringLiteral("miTextTo");
    c.Caption = QStringLiteral("从文本文件导入...");
    c.DocumentKinds = {kPayrollData, kWithholdingData, kBatchData};
    c.Title = QStringLiteral("读取Text文件");
    c.Filter = text(kTextReadFilter);
    c.Options = {PortOption::Separator, PortOption::ClearExisting, PortOption::ColumnTitles};
  } else {
    c.Name = QStringLiteral("miToText");
    c.Caption = QStringLiteral("导出到文本文件...");
    c.Section = 1;
    c.DocumentKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData};
    // As offered since the first version: with an Excel import or an old DBF export.
    c.EnabledWith = {QStringLiteral("miExcelTo"), QStringLiteral("miToDBF")};
    c.Title = QStringLiteral("写入Text文件");
    c.Filter = text(kTextFilter);
    c.Options = {PortOption::Separator, PortOption::FailedFile};
  }
  return c;
}

// The value of the line "name=value" (name compared without regard to case); empty when none.
QByteArray valueOf(const QList<QByteArray>& lines, const char* name) {
  // The first matching line wins and is split at its first '=', so "AccField=a=b" gives "a=b".
  // Nothing is trimmed: "AccField =a" does not match. "AccField=" gives the same empty result as a
  // missing line.
  const QByteArray key(name);
  for (const QByteArray& line : lines) {
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0 && EqualsIgnoreCase(line.left(eq), key)) return line.mid(eq + 1);
  }
  return {};
}

}  // namespace

// --- the format ---------------------------------------------------------------------------

const PortFormat& TextFormat::Port() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference.
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("文本文件");
    d.ShortName = QStringLiteral("text");
    d.Filter = text(kTextReadFilter);
    d.ChosenByExtension = true;
    d.ReadKinds = {kPayrollData, kWithholdingData, kBatchData};
    d.WriteKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData};
    d.Commands = {command(PortDirection::Import), command(PortDirection::Export)};
    d.Create = [](PortDirection direction, uint8_t kind, const PortSettings& settings) {
      auto op = std::make_unique<TextFormat>();
      // The file that names the values' form: the failed records' when it is the only one.
      const QString& named =
          settings.FileName.isEmpty() ? settings.SecondFileName : settings.FileName;
      // An explicit separator wins; otherwise the extension decides. With no FileName and a
      // SecondFileName of "failed.csv" it is a comma; with "ok.txt" and "failed.csv" it is a tab
      // for both files, as one format object has one separator.
      op->Separator = settings.Separator.value_or(IsCsvFile(named) ? ',' : '\t');
      op->SecondFileName = settings.SecondFileName;
      if (direction == PortDirection::Import) {
        op->Mapping = settings.Mapping;
        NameImportFields(*op, kind);
      }
      return std::unique_ptr<FileFormat>(std::move(op));
    };
    return d;
  }());
  return format;
}

// --- import -----------------------------------------------------------------------------

bool TextFormat::IsCsvFile(const QString& fileName) { return IsCsvName(fileName); }

bool TextFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从Text文件读取"));
  Report.Clear();
  bool zeroAmountFilter = false;
  // Batch data keeps the filter off, so its lines of a zero amount are not left out.
  if (FileKind == kPayrollData || FileKind == kWithholdingData) {
    zeroAmountFilter = true;
  } else if (FileKind != kBatchData) {
    Fail(QStringLiteral("该文件类型不支持从Text文件读取."));
    return false;
  }
  if (!PrimaryTable) throw OrdalError(UnknownErrorText());
  FieldInfos columns;
  BuildColumnMap(*PrimaryTable, FileKind, true, columns);
  // The return value is not needed: a cancelled read is seen in the dialog just below, and a file
  // that cannot be read leaves by exception.
  ReadLines(zeroAmountFilter, columns);
  if (ProgressDlg->Cancelled()) Status = kStatusCancelled;
  return Status == kStatusOk;
}

bool TextFormat::ReadLines(bool zeroAmountFilter, const FieldInfos& columns) {
  RecordTable* table = PrimaryTable;
  if (!table) throw OrdalError(UnknownErrorText());
  // These start at their defaults and are replaced only by a non-empty name in PrimaryFields, so
  // either one can be overridden alone.
  TextRecordImport::Fields fields;
  if (HasPrimaryFields()) {
    const QByteArray account = valueOf(PrimaryFields(), "AccField");
    const QByteArray amount = valueOf(PrimaryFields(), "AmtField");
    if (!account.isEmpty()) fields.account = table->FieldIndex(account);
    if (!amount.isEmpty()) fields.amount = table->FieldIndex(amount);
  }

  // Cleared before the file is opened, so a read that throws or is cancelled does not leave the
  // previous import's total behind.
  AmountTotal = Currency();
  QByteArray content = ReadWholeFile(FileName);
  // Both ways of reading end here. On a cancel AmountTotal stays zero and Report gets no taken
  // count, though records already appended remain in the table. NonDigitAccountSeen is only ever
  // raised here, never reset.
  const auto finish = [this](const TextRecordImport& import) {
    if (ProgressDlg->Cancelled()) {
      Status = kStatusCancelled;
      return false;
    }
    AmountTotal = import.AmountTotal();
    if (ChecksAccounts() && import.NonDigitAccountSeen()) NonDigitAccountSeen = true;
    Report.SetTaken(import.Taken(), AmountTotal);
    return true;
  };
  if (GbkLinesFromBytes && !IsCsvFile(FileName) && !Mapping.IsByTitle() && IsUnmarkedGbk(content)) {
    // A GBK file in the fixed order, as this program writes them: taken line by line from
    // its bytes, each line decoded only when it needs to be.
    const int64_t lineCount = TextLines::Count(content);
    // Checked while still 64-bit: RecordTotal and the line counters are narrower and would
    // overflow above 2,147,483,647 lines.
    if (lineCount > std::numeric_limits<int32_t>::max())
      throw OrdalError(QStringLiteral("文件行数过多，无法导入."));
    RecordTotal = int32_t(lineCount);
    ProgressDlg->SetTotal(RecordTotal);
    // Nothing has been decoded on this path, so the import is given an empty decoding and receives
    // each line as bytes.
    const DecodedText none;
    TextRecordImport import(FileKind, *table, columns, fields, zeroAmountFilter, none,
                            QChar::fromLatin1(Separator), Report);
    TextLines lines(content);
    int line = 0;
    while (!lines.AtEnd()) {
      if (CancelRequested()) break;
      import.TakeGbkLine(++line, lines.Next());
      ProgressDlg->Step();
    }
    return finish(import);
  }
  const std::optional<DecodedText> decoded = DecodeText(content);
  content = QByteArray();  // the decoded text is all that is needed from here on
  if (!decoded) throw OrdalError(QStringLiteral("文件 %1 不是文本文件，无法导入.").arg(FileName));
  // Counts lines, not records: a quoted value may hold line breaks, so one record can cover
  // several lines.
  const int64_t lineCount = TextRecords::LineCount(decoded->text);
  if (lineCount > std::numeric_limits<int32_t>::max())
    throw OrdalError(QStringLiteral("文件行数过多，无法导入."));
  RecordTotal = int32_t(lineCount);
  ProgressDlg->SetTotal(RecordTotal);

  const QChar separator = QChar::fromLatin1(Separator);
  const bool quoted = IsCsvFile(FileName);
  std::optional<HeadingRow> heading;
  std::optional<TitledText> titled;
  if (Mapping.IsByTitle()) {
    const std::vector<QStringList> top =
        SourceRows::OfText(decoded->text, separator, quoted, HeadingRow::kSearchedRows);
    // Rows count from 1, so a headingRow of 0 means that none was named and the rows in top are
    // searched for one.
    heading = Mapping.headingRow > 0 ? HeadingRow::At(top, Mapping.headingRow)
                                     : HeadingRow::Find(top, FileKind, columns);
    if (!heading)
      throw OrdalError(
          Mapping.headingRow > 0
              ? QStringLiteral("文件的第%1行没有内容，无法作为标题行.").arg(Mapping.headingRow)
              : QStringLiteral("文件的前%1行中找不到标题行（至少两个栏目的标题与字段相符），"
                               "请指定各字段对应的栏目或按固定列顺序导入.")
                    .arg(HeadingRow::kSearchedRows));
    const MappedColumns mapped = MappedColumns::Resolve(Mapping, FileKind, columns, *heading);
    // Thrown before the import is created, so a refused mapping adds no record to the table.
    if (const QString why = mapped.Refusal(); !why.isEmpty()) throw OrdalError(why + u'.');
    // Passes on the rows above the heading: with the heading in row 3, these are rows 1 and 2.
    mapped.AddFindings(*heading, {top.begin(), top.begin() + (heading->row - 1)}, false, Report);
    // From here on, whether titled is set tells the loop which way the columns are found.
    titled.emplace(columns, mapped.columnOf);
  }

  // Payroll and withholding take a line only with its 户名, 账号 and 金额.
  TextRecordImport import(FileKind, *table, columns, fields, zeroAmountFilter, *decoded, separator,
                          Report);
  TextRecords records(decoded->text, separator,
                      quoted ? TextRecords::Quoting::Quoted : TextRecords::Quoting::Plain);
  TotalRows totals;
  int record = 0;
  while (!records.AtEnd()) {
    if (CancelRequested()) break;
    const TextRecord next = records.Next();
    // Counts records from 1, to be compared with heading->row, which is a row number and not a
    // line number. With the heading in row 3, records 1 to 3 are passed over and record 4 is the
    // first one taken.
    ++record;
    if (titled) {
      // The heading and the lines above it were reported with the heading.
      if (record > heading->row) {
        // A total row goes to totals and not to the import, otherwise its amount would be added to
        // AmountTotal on top of the records it sums.
        if (const std::optional<QString> word = titled->TotalWordOf(next)) {
          totals.AddTotal(SourcePlace{LinePlace(next.line), next.line, QString(), QString()}, *word,
                          titled->AmountOf(next, fields.amount), Report);
        } else {
          // The amount this record added is found by difference: 300.00 before and 350.00 after
          // gives 50.00. A record that leaves the total unchanged adds zero.
          const Currency before = import.AmountTotal();
          import.Take(titled->InMapOrder(next));
          totals.AddTaken(import.AmountTotal() - before);
        }
      }
    } else {
      import.Take(next);
    }
    // The dialog's total is in lines, so a record of three lines steps three times. Records passed
    // over step too, or the bar would stop short.
    for (int k = 0; k < next.lines; ++k) ProgressDlg->Step();
  }
  return finish(import);
}

// --- export -----------------------------------------------------------------------------

bool TextFormat::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("写入Text文件"));
  std::vector<RecordTable*> tables;
  std::vector<FieldInfos> maps;
  QStringList names;
  // Keeps the three lists in step: an absent table still gets an empty map and its file name, so
  // one index fits all of them.
  const auto add = [&](RecordTable* table, bool firstTable, const QString& name) {
    FieldInfos columns;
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
      // With both tables the caption is the first file's path followed by the second's bare name,
      // such as "C:\pay\ok.txt failed.txt".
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
  return Status == kStatusOk;
}

bool TextFormat::WriteTextFiles(const std::vector<RecordTable*>& tables,
                                const std::vector<FieldInfos>& columnMaps,
                                const QStringList& fileNames) {
  qint64 total = 0;
  for (const RecordTable* table : tables)
    if (table) total += table->RecordCount();
  // Summed in 64 bits and capped, so a huge export cannot turn the progress total negative. The
  // cap does not limit the rows written.
  RecordTotal = int32_t(std::min<qint64>(total, std::numeric_limits<int32_t>::max()));
  ProgressDlg->SetTotal(RecordTotal);

  // Each file is completed beside its target; none replaces its target before all are
  // complete, so a failed or cancelled export leaves every target as it was.
  SafeSaveGroup files;
  // Declared outside the loops so that its buffer is reused from block to block and table to
  // table.
  TextLineBlocks::Block block;
  for (size_t t = 0; t < tables.size(); ++t) {
    const RecordTable* table = tables[t];
    if (!table) continue;
    SafeSave& file = files.Add(fileNames[qsizetype(t)]);
    // A large table's lines are made on other cores too while this thread writes them.
    TextLineBlocks blocks(*table, columnMaps[t], Separator, ParallelCipher::AvailableThreads());
    while (blocks.Next(block)) {
      // This loop writes nothing. It gives each row its chance to cancel, its progress step and
      // its error before the block is written whole.
      for (int row = block.first; row < block.first + block.count; ++row) {
        if (CancelRequested()) return false;
        // An error met while making lines, perhaps on another thread, surfaces here at its own
        // row. In a block starting at row 200 with refusedRow 203, rows 200 to 202 are stepped and
        // then the error is thrown, before Write. A block without an error has -1, which matches
        // no row.
        if (row == block.refusedRow) std::rethrow_exception(block.error);
        ProgressDlg->Step();
      }
      // Only the first block.size bytes are lines; the buffer grows ahead of need and may hold
      // leftovers of an earlier block beyond them.
      file.Write(QByteArrayView(block.bytes.data(), qsizetype(block.size)));
    }
  }
  files.Commit();
  return true;
}

}  // namespace ordal
