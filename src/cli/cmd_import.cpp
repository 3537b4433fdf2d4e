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
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "porting/dbf_format.h"
#include "porting/excel_format.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/return_import_format.h"
#include "porting/shekou_format.h"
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

QString formatOf(const QString& source, const std::optional<QString>& given) {
  if (given) return *given;
  const QString suffix = QFileInfo(source).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
    return QStringLiteral("excel");
  if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
    return QStringLiteral("text");
  if (suffix == QLatin1String("dbf")) return QStringLiteral("dbf");
  if (suffix == QLatin1String("agh") || suffix == QLatin1String("bth"))
    return QStringLiteral("return");
  throw UsageError(QStringLiteral("cannot tell the format of %1: give --format").arg(source));
}

int positiveOption(QStringList& args, const QString& name, int fallback) {
  const std::optional<QString> text = TakeOption(args, name);
  if (!text) return fallback;
  bool ok = false;
  const int value = text->toInt(&ok);
  if (!ok || value < 1)
    throw UsageError(QStringLiteral("%1 takes a whole number from 1").arg(name));
  return value;
}

// The payroll and batch operators name the account and amount fields as the windows do.
void nameFields(FileFormat& op, uint8_t kind) {
  if (kind != kBatchData) op.PrimaryFields().append(QByteArrayLiteral("AccField=xEacNbr"));
  op.PrimaryFields().append(QByteArrayLiteral("AmtField=xTrxAmt"));
}

struct ImportOptions {
  QString source;
  uint8_t kind = kPayrollData;
  QString format;
  char separator = '\t';
  bool separatorGiven = false;
  int startRow = 2;
  int startCol = 1;
  int part = kReturnSucceeded;
  std::optional<ColumnMapping> mapping;  // by titles (workbooks and text only)
};

std::unique_ptr<FileFormat> operatorFor(const ImportOptions& o) {
  const QString& f = o.format;
  if (f == QLatin1String("excel")) {
    auto op = std::make_unique<ExcelFormat>();
    op->StartRow = o.startRow;
    op->StartCol = o.startCol;
    if (o.mapping) op->Mapping = *o.mapping;
    nameFields(*op, o.kind);
    return op;
  }
  if (f == QLatin1String("text")) {
    auto op = std::make_unique<TextFormat>();
    const bool csv =
        QFileInfo(o.source).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    op->Separator = o.separatorGiven ? o.separator : (csv ? ',' : '\t');
    if (o.mapping) op->Mapping = *o.mapping;
    nameFields(*op, o.kind);
    return op;
  }
  if (f == QLatin1String("dbf")) return std::make_unique<DbfFormat>();
  if (f == QLatin1String("kovra-fixed") || f == QLatin1String("kovra-variable") ||
      f == QLatin1String("kovra-dbf")) {
    auto op = std::make_unique<KovraFormat>();
    op->KovraForm = f == QLatin1String("kovra-fixed")      ? kKovraFixed
                    : f == QLatin1String("kovra-variable") ? kKovraVariable
                                                           : kKovraDbf;
    return op;
  }
  if (f == QLatin1String("mobile")) return std::make_unique<MobileFormat>();
  if (f == QLatin1String("shekou")) return std::make_unique<ShekouFormat>();
  if (f == QLatin1String("return")) {
    auto op = std::make_unique<ReturnImportFormat>();
    op->ReturnPart = o.part;
    op->DocumentKind = o.kind;
    return op;
  }
  throw UsageError(QStringLiteral("unknown --format %1").arg(f));
}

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
  o.startRow = positiveOption(args, QStringLiteral("--start-row"), 2);
  o.startCol = positiveOption(args, QStringLiteral("--start-col"), 1);
  const bool skipBad = TakeFlag(args, QStringLiteral("--skip-bad"));
  const ControlTotals totals = TakeControlTotals(args);
  const MappingOptions mappingOptions = MappingOptions::Take(args);
  if (args.size() != 1 || !target || !kindWord)
    throw UsageError(QStringLiteral("import needs SOURCE, --kind and -o TARGET"));
  o.source = args[0];
  o.kind = DataKindOption(*kindWord);
  o.format = formatOf(o.source, format);
  if (separator) {
    o.separator = SeparatorOption(*separator);
    o.separatorGiven = true;
  }
  if (part) {
    if (*part == QLatin1String("succ"))
      o.part = kReturnSucceeded;
    else if (*part == QLatin1String("fail"))
      o.part = kReturnFailed;
    else if (*part == QLatin1String("all"))
      o.part = kReturnAll;
    else
      throw UsageError(QStringLiteral("--part must be succ, fail or all"));
  }
  if (o.format == QLatin1String("return")) {
    // As the payroll and withholding windows take them: a .agh by its parts, the opened
    // accounts of a .bth.
    if (o.kind == kBatchData)
      throw UsageError(QStringLiteral("a return goes into --kind payroll or withholding"));
    if (part && FileKindOfPath(o.source) == kBatchReturn && o.part != kReturnSucceeded)
      throw UsageError(QStringLiteral("a .bth gives its succeeded records only: --part succ"));
  }
  if (agreement && o.kind == kBatchData)
    throw UsageError(QStringLiteral("--agreement applies to payroll and withholding files"));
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
  if (mappingOptions.Given()) {
    if (o.format != QLatin1String("excel") && o.format != QLatin1String("text"))
      throw UsageError(QStringLiteral("columns by title apply to workbooks and text files"));
    o.mapping = mappingOptions.Build(o.kind, document.Table());
  }
  std::unique_ptr<FileFormat> op = operatorFor(o);
  op->FileName = o.source;
  op->FileKind =
      o.format == QLatin1String("return")
          ? uint8_t(FileKindOfPath(o.source) == kBatchReturn ? kBatchReturn : kPayrollReturn)
          : o.kind;

  ScriptedProgress progress;
  std::unique_ptr<PendingImport> pending;
  {
    PrompterScope prompter;
    pending = document.ImportFrom(*op, &progress);
  }
  ImportReport& report = pending->Report;
  if (!pending->Outcome.Ok()) {
    printReport(report);
    throw OrdalError(pending->Outcome.Cancelled() ? QStringLiteral("已取消.")
                                                  : pending->Outcome.Message);
  }
  if (o.mapping) {
    const char textSeparator =
        o.format == QLatin1String("text") ? static_cast<TextFormat&>(*op).Separator : kNoSeparator;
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

  pending->ClearExisting = false;
  document.Store(*pending);
  const HeaderValues* read = pending->HasHeader ? &pending->Header : nullptr;
  if (o.kind == kBatchData) {
    if (read) document.SetHeader(*read);
  } else {
    PayrollHeaderInput header;
    header.Kind = o.kind;
    header.RecordCount = document.Table().RecordCount();
    auto readValue = [&](const char* name) {
      return read ? FromGbk(read->Value(name)) : QString();
    };
    header.AgreementNo = agreement ? *agreement : readValue("CnvNbr");
    const QString code = currency ? *currency : readValue("CcyNbr");
    header.CurrencyItem = code.isEmpty() ? QString() : code + QStringLiteral(" : ");
    header.Period = period ? *period : readValue("Year") + readValue("Month");
    header.BatchDescription = batchText ? *batchText : readValue("PayRmk");
    header.Sms = readValue("Special");
    if (agreement) {
      const std::optional<GbkString> number = TryToGbk(*agreement);
      if (!number) throw UsageError(QStringLiteral("--agreement: not a GBK text"));
      const AgreementRegistry& registry = GetCnvList();
      if (!registry.FindByNumber(*number))
        throw OrdalError(QStringLiteral("协议号%1不存在！").arg(*agreement));
      document.SetAgreement(*number, registry.KeyOf(*number));
      header.Description = FromGbk(registry.DescriptionOf(*number));
    }
    document.SetHeader(PayrollHeaderLines(header));
  }
  PrompterScope prompter;
  ThrowUnlessOk(document.Save(*target, &progress));
  return kExitOk;
}

const CommandRegistration registration(QStringLiteral("import"), importCommand);

}  // namespace

}  // namespace ordal::cli
