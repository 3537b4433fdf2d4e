// ordal-cli check: the whole-batch check of the document windows without a window. One JSON
// object on standard output; exit status 1 when an error is found.
#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "checks/batch_check.h"
#include "checks/batch_check_result.h"
#include "checks/batch_comparison.h"
#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "cli_totals.h"
#include "history/payee_database.h"
#include "records/file_kind.h"
#include "records/value_checks.h"
#include "text/gbk.h"

namespace ordal::cli {

namespace {

// The header controls as a window fills them from the file.
PayrollHeaderInput headerOf(const HeaderValues& values, int kind) {
  PayrollHeaderInput header;
  header.Kind = kind;
  header.AgreementNo = FromGbk(values.Value("CnvNbr"));
  header.Description = FromGbk(values.Value("CnvNam"));
  const QString code = FromGbk(values.Value("CcyNbr"));
  // The currency box holds an item that starts with the code, so a code of 10 becomes "10 : "; an
  // empty code stays an empty item.
  header.CurrencyItem = code.isEmpty() ? QString() : code + QStringLiteral(" : ");
  // Year and month are joined as GBK bytes before decoding: 2024 and 05 give 202405.
  header.Period = FromGbk(values.Value("Year") + values.Value("Month"));
  header.BatchDescription = FromGbk(values.Value("PayRmk"));
  header.Sms = FromGbk(values.Value("Special"));
  return header;
}

// The earlier batch: a payroll or withholding file, or all records of a return file.
std::unique_ptr<Document> loadEarlier(const QString& path) {
  // The kind comes from the path alone, so a file with another extension is refused before
  // anything is read.
  const FileKind kind = FileKindOfPath(path);
  if (kind == kPayrollData || kind == kWithholdingData) return LoadDataFile(path, kind);
  if (kind == kPayrollReturn) return LoadReturnAsData(path, kind, kReturnAll);
  throw UsageError(QStringLiteral("--against takes a .agf, .agk or .agh file"));
}

int checkCommand(const QStringList& arguments) {
  // The options are taken out of a copy, because the argument list comes in as const.
  QStringList args = arguments;
  const std::optional<QString> against = TakeOption(args, QStringLiteral("--against"));
  const std::optional<QString> percent = TakeOption(args, QStringLiteral("--percent"));
  const std::optional<QString> opening = TakeOption(args, QStringLiteral("--opening-date"));
  const bool useHistory = TakeFlag(args, QStringLiteral("--history"));
  const bool confirmed = TakeFlag(args, QStringLiteral("--confirm-repeats"));
  BatchCheckOptions options;
  options.totals = TakeControlTotals(args);
  // Every option has been taken out by now, so a leftover word beside the file makes the count
  // wrong and is refused.
  if (args.size() != 1) throw UsageError(QStringLiteral("check needs one FILE"));
  const QString path = args[0];
  const FileKind kind = FileKindOfPath(path);
  if (kind != kPayrollData && kind != kWithholdingData && kind != kBatchData)
    throw UsageError(QStringLiteral("check takes a .agf, .agk or .btk file"));
  if (kind == kBatchData && (against || useHistory))
    throw UsageError(
        QStringLiteral("--against and --history apply to payroll and withholding files"));
  if (opening && kind != kBatchData)
    throw UsageError(QStringLiteral("--opening-date applies to .btk files"));
  // Without --percent the comparison keeps its own default for amountPercent.
  BatchComparison comparison;
  if (percent) {
    bool ok = false;
    comparison.amountPercent = percent->toDouble(&ok);
    if (!ok || comparison.amountPercent < 0)
      throw UsageError(QStringLiteral("--percent takes a number from 0"));
  }
  if (opening) {
    // A text that is no calendar date gives an invalid QDate: 20240229 passes, 20230229 is
    // refused.
    options.openingDate = QDate::fromString(*opening, QStringLiteral("yyyyMMdd"));
    if (!options.openingDate.isValid())
      throw UsageError(QStringLiteral("--opening-date takes YYYYMMDD"));
  }

  // The file is loaded only after the option checks, so a usage error is reported even when the
  // file cannot be read.
  const std::unique_ptr<Document> file = LoadDataFile(path, kind);
  options.kind = kind;
  options.repeatsConfirmed = confirmed;
  // Declared outside the block because options.history is a plain pointer into it; the database
  // must stay alive until BatchCheck::Run has returned.
  std::unique_ptr<PayeeDatabase> history;
  if (kind != kBatchData) {
    options.header = headerOf(file->Header(), kind);
    // Agreement, own file and history are set only for payroll and withholding files; a .btk batch
    // runs with these options at their defaults.
    options.agreement = TrimText(file->Header().Value("CnvNbr"));
    options.ownFile = QFileInfo(path).absoluteFilePath();
    if (useHistory) {
      history = std::make_unique<PayeeDatabase>();
      options.history = history.get();
    }
  }
  const BatchCheckResult result = BatchCheck::Run(file->Table(), options);
  QJsonObject out = result.report.ToJson();
  // The earlier batch is loaded after the check has run, and nothing is printed yet, so a failure
  // here leaves standard output empty instead of giving a report without its comparison.
  if (against) {
    const std::unique_ptr<Document> earlier = loadEarlier(*against);
    comparison.Compare(earlier->Table(), file->Table());
    out.insert(QStringLiteral("comparison"), comparison.ToJson());
  }
  PrintOut(QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n');
  // Only the check's own errors decide the exit status; differences found by the comparison appear
  // in the JSON but do not change it.
  return result.HasErrors() ? kExitFailure : kExitOk;
}

// checkCommand is not called by name in this file; constructing this namespace-scope object hands
// it over together with its command word.
const CommandRegistration registration(QStringLiteral("check"), checkCommand);

}  // namespace

}  // namespace ordal::cli
