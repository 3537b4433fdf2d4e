// ordal-cli import: the document windows' imports without a window. The source is read into a
// staging table with every finding, the findings are printed as JSON, and the target is
// written only when nothing stands in the way (or --skip-bad leaves the bad rows out).
#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>

#include <memory>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_mapping.h"
#include "cli_output.h"
#include "cli_totals.h"
#include "datafiles/document.h"
#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "porting/excel_format.h"
#include "porting/format_registry.h"
#include "porting/return_import_format.h"
#include "porting/text_format.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/payroll_checks.h"
#include "records/pick_list.h"
#include "records/value_checks.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal::cli {

namespace {

// Turns the command line into a reader, lets it fill a PendingImport, and moves that into an
// in-memory Document which is saved as the target. Options are checked against one another before
// the source is read. After reading, the order matters: the report is completed and printed first,
// then the refusals are tested, and only then do Store, the header and Save run. A throw at any
// earlier step therefore leaves the target untouched. Faults in the command line are mostly raised
// as UsageError, faults in the data as OrdalError.
const PortFormat& formatOf(const QString& source, const std::optional<QString>& given) {
  if (given) {
    const PortFormat* format = FormatRegistry::Find(*given);
    if (!format || !FormatRegistry::ShortNames(PortDirection::Import).contains(*given))
      throw UsageError(FormatRegistry::UnknownFormatMessage(*given, PortDirection::Import));
    return *format;
  }
  if (const PortFormat* format = FormatRegistry::ByExtension(source, PortDirection::Import))
    return *format;
  throw UsageError(QStringLiteral("cannot tell the format of %1: give --format").arg(source));
}

// The fallback is returned only when the option is absent. Text that is no number, 0, a negative
// value or one too large for an int (3000000000) is refused, not replaced by the fallback.
int positiveOption(QStringList& args, const QString& name, int fallback) {
  const std::optional<QString> text = TakeOption(args, name);
  if (!text) return fallback;
  bool ok = false;
  const int value = text->toInt(&ok);
  if (!ok || value < 1)
    throw UsageError(QStringLiteral("%1 takes a whole number from 1").arg(name));
  return value;
}

struct ImportOptions {
  QString source;
  // The kind of the target file; the layout of the source can differ from it when a return is
  // imported.
  uint8_t kind = kPayrollData;
  const PortFormat* format = nullptr;
  PortSettings settings;
  std::optional<ColumnMapping> mapping;  // by titles (workbooks and text only)
};

// Formats are told apart by address, so the pointer must refer to the one shared Port() object; a
// copy would not be recognised.
bool isReturn(const ImportOptions& o) { return o.format == &ReturnImportFormat::Port(); }

// Compact form keeps the whole report on a single output line.
void printReport(const ImportReport& report) {
  PrintOut(QJsonDocument(report.ToJson()).toJson(QJsonDocument::Compact) + '\n');
}

int importCommand(const QStringList& arguments) {
  QStringList args = arguments;
  ImportOptions o;
  const std::optional<QString> kindWord = TakeOption(args, QStringLiteral("--kind"));
  const std::optional<QString> target = TakeOption(args, QStringLiteral("-o"));
  const std::optional<QString> format = TakeOption(args, QStringLiteral("--format"));
  const std::optional<QString> separator = TakeOption(args, QStringLiteral("--separator"));
  const std::optional<QString> part = TakeOption(args, QStringLiteral("--part"));
  const std::optional<QString> agreement = TakeOption(args, QStringLiteral("--agreement"));
  const std::optional<QString> currency = TakeOption(args, QStringLiteral("--currency"));
  const std::optional<QString> period = TakeOption(args, QStringLiteral("--period"));
  const std::optional<QString> batchText = TakeOption(args, QStringLiteral("--batch"));
  o.settings.StartRow = positiveOption(args, QStringLiteral("--start-row"), 2);
  o.settings.StartColumn = positiveOption(args, QStringLiteral("--start-col"), 1);
  const bool skipBad = TakeFlag(args, QStringLiteral("--skip-bad"));
  const ControlTotals totals = TakeControlTotals(args);
  const MappingOptions mappingOptions = MappingOptions::Take(args);
  // The Take calls have removed what they recognise, so exactly one argument, SOURCE, may be left.
  // A misspelt option makes the count 2 or more and is refused here.
  if (args.size() != 1 || !target || !kindWord)
    throw UsageError(QStringLiteral("import needs SOURCE, --kind and -o TARGET"));
  o.source = args[0];
  o.kind = DataKindOption(*kindWord);
  o.format = &formatOf(o.source, format);
  o.settings.FileName = o.source;
  if (separator) o.settings.Separator = SeparatorOption(*separator);
  if (part) {
    if (*part == QLatin1String("succ"))
      o.settings.ReturnPart = kReturnSucceeded;
    else if (*part == QLatin1String("fail"))
      o.settings.ReturnPart = kReturnFailed;
    else if (*part == QLatin1String("all"))
      o.settings.ReturnPart = kReturnAll;
    else
      throw UsageError(QStringLiteral("--part must be succ, fail or all"));
  }
  if (isReturn(o)) {
    // As the payroll and withholding windows take them: a .agh by its parts, the opened
    // accounts of a .bth.
    if (o.kind == kBatchData)
      throw UsageError(QStringLiteral("a return goes into --kind payroll or withholding"));
    // Only a --part that was actually given can be refused; without the option, the default in the
    // settings goes to the reader unchallenged.
    if (part && FileKindOfPath(o.source) == kBatchReturn &&
        o.settings.ReturnPart != kReturnSucceeded)
      throw UsageError(QStringLiteral("a .bth gives its succeeded records only: --part succ"));
  }
  if (agreement && o.kind == kBatchData)
    throw UsageError(QStringLiteral("--agreement applies to payroll and withholding files"));
  // Length and digits are tested first, so mid(4) is exactly the two month digits: 202412 passes,
  // 202413 and 202400 do not. Characters outside Latin-1 turn into question marks and fail the
  // digit test.
  if (period && (period->size() != 6 || !IsAllDigits(period->toLatin1()) ||
                 period->mid(4).toInt() < 1 || period->mid(4).toInt() > 12))
    throw UsageError(QStringLiteral("--period takes YYYYMM"));
  if (currency) {
    // As the window's currency box: one of the shipped currencies.
    bool known = false;
    for (const QString& item : CurrencyItems()) known = known || CodeOfItem(item) == *currency;
    if (!known) throw OrdalError(QStringLiteral("货币代码%1不存在！").arg(*currency));
  }

  Document document{FileKind(o.kind)};
  const bool byTitles = o.format == &ExcelFormat::Port() || o.format == &TextFormat::Port();
  if (mappingOptions.Given()) {
    if (!byTitles)
      throw UsageError(QStringLiteral("columns by title apply to workbooks and text files"));
    o.mapping = mappingOptions.Build(o.kind, document.Table());
  }
  // For a return this describes the source: a .bth is read as a batch return, any other name as a
  // payroll return. Other formats get the target's kind.
  const uint8_t fileKind =
      isReturn(o)
          ? uint8_t(FileKindOfPath(o.source) == kBatchReturn ? kBatchReturn : kPayrollReturn)
          : o.kind;
  std::unique_ptr<FileFormat> op = o.format->NewReader(o.kind, o.settings, fileKind);
  // A mapping exists only for the two formats read by titles, so one of these casts succeeds.
  // Another format of that sort would need its own line here, or its mapping would be silently
  // dropped.
  if (o.mapping) {
    if (auto* excel = dynamic_cast<ExcelFormat*>(op.get())) excel->Mapping = *o.mapping;
    if (auto* text = dynamic_cast<TextFormat*>(op.get())) text->Mapping = *o.mapping;
  }

  ScriptedProgress progress;
  const std::unique_ptr<PendingImport> pending = document.ImportFrom(*op, &progress);
  PrintNotices(pending->Outcome.Notices);
  // A reference, so the totals and findings added below go into the pending import's own report.
  ImportReport& report = pending->Report;
  // On failure or cancellation the findings gathered so far are still printed before the error is
  // thrown.
  if (!pending->Outcome.Ok()) {
    printReport(report);
    throw OrdalError(pending->Outcome.Cancelled() ? QStringLiteral("已取消.")
                                                  : pending->Outcome.Message);
  }
  // Runs as soon as the source has been read, so a mapping the user asked to keep is saved even if
  // the import is refused further down. The separator comes from the reader; a workbook has none.
  if (o.mapping) {
    const auto* text = dynamic_cast<const TextFormat*>(op.get());
    const char textSeparator = text != nullptr ? text->Separator : kNoSeparator;
    mappingOptions.SaveIfAsked(o.source, textSeparator, o.kind, document.Table(), *o.mapping);
  }
  // Operators that report nothing still say what they took.
  if (report.TakenRecords() == 0 && !pending->Table().IsEmpty())
    report.SetTaken(pending->Table().RecordCount(), op->AmountTotal + op->TransactedTotal);
  // What would be stored against the HR system's figures; a mismatch stops the write even
  // when the bad rows are left out.
  const size_t before = report.Problems().size();
  totals.Compare(report.TakenRecords(), report.TakenAmount(), report);
  const bool totalsDiffer = report.Problems().size() != before;
  printReport(report);
  if (totalsDiffer)
    throw OrdalError(QStringLiteral("笔数或金额与应发数不符，未写入 %1.").arg(*target));
  if (report.HasErrors() && !skipBad)
    throw OrdalError(QStringLiteral("文件中有错误的记录，未写入 %1.").arg(*target));
  // As in the window: an import that takes nothing stores nothing (and the window saves no
  // file without records).
  if (pending->Table().IsEmpty())
    throw OrdalError(QStringLiteral("文件中没有可导入的记录，未写入 %1.").arg(*target));
  // The window saves no payroll file without an agreement number, and none opens without a
  // registered one.
  if (o.kind != kBatchData && !agreement)
    throw OrdalError(QStringLiteral("没有指定协议号（--agreement），未写入 %1.").arg(*target));

  // The document was created for this run, so there are no earlier records to clear.
  pending->ClearExisting = false;
  document.Store(*pending);
  // Points into the pending import, which has to stay alive while the header is built; null when
  // the source carried no header.
  const HeaderValues* read = pending->HasHeader ? &pending->Header : nullptr;
  if (o.kind == kBatchData) {
    if (read) document.SetHeader(*read);
  } else {
    PayrollHeaderInput header;
    header.Kind = o.kind;
    // Taken after Store, so it counts the records the file will really hold, without rows left
    // out.
    header.RecordCount = document.Table().RecordCount();
    // Gives an empty string when there is no source header, so each field below can fall back on
    // it: the option first, then the source's value, then empty.
    auto readValue = [&](const char* name) {
      return read ? FromGbk(read->Value(name)) : QString();
    };
    header.AgreementNo = agreement ? *agreement : readValue("CnvNbr");
    const QString code = currency ? *currency : readValue("CcyNbr");
    // The header input expects a pick-list item, so the bare code gets the list's separator with
    // no name behind it. An empty code stays empty and does not become a lone separator.
    header.CurrencyItem = code.isEmpty() ? QString() : code + QStringLiteral(" : ");
    // Year and month are joined into the six-digit form --period takes: 2024 and 03 give 202403.
    header.Period = period ? *period : readValue("Year") + readValue("Month");
    header.BatchDescription = batchText ? *batchText : readValue("PayRmk");
    header.Sms = readValue("Special");
    if (agreement) {
      // A number with characters GBK cannot express has no value here and is refused before the
      // registry is searched.
      const std::optional<GbkString> number = TryToGbk(*agreement);
      if (!number) throw UsageError(QStringLiteral("--agreement: not a GBK text"));
      const AgreementRegistry& registry = GetCnvList();
      if (!registry.FindByNumber(*number))
        throw OrdalError(QStringLiteral("协议号%1不存在！").arg(*agreement));
      // The number and its registered key are set together. The description must also be filled in
      // before PayrollHeaderLines builds the header from this input.
      document.SetAgreement(*number, registry.KeyOf(*number));
      header.Description = FromGbk(registry.DescriptionOf(*number));
    }
    document.SetHeader(PayrollHeaderLines(header));
  }
  // Notices are printed before the outcome is tested, so they appear even when saving fails.
  const FileOutcome saved = document.Save(*target, &progress);
  PrintNotices(saved.Notices);
  ThrowUnlessOk(saved);
  return kExitOk;
}

// Constructed at program start; this object is what ties the word import to the function, which
// nothing here calls directly.
const CommandRegistration registration(QStringLiteral("import"), importCommand);

}  // namespace

}  // namespace ordal::cli
