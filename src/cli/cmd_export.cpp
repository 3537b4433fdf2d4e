// ordal-cli export: the document windows' exports without a window, chosen by the target's
// extension. A return file writes its succeeded records to the target and its failed ones to
// --fail-target, as the return window does.
#include <QFileInfo>

#include <memory>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "porting/dbf_file.h"
#include "porting/excel_file.h"
#include "porting/text_file.h"
#include "records/file_kind.h"
#include "ui/scripted_progress.h"

namespace ordal::cli {

namespace {

char separatorOf(const QString& word) {
  if (word == QLatin1String("tab")) return '\t';
  if (word == QLatin1String("comma")) return ',';
  if (word == QLatin1String("semicolon")) return ';';
  if (word == QLatin1String("bar")) return '|';
  if (word == QLatin1String("space")) return ' ';
  throw UsageError(QStringLiteral("--separator must be tab, comma, semicolon, bar or space"));
}

QString formatOf(const QString& target, const std::optional<QString>& given) {
  if (given) return *given;
  const QString suffix = QFileInfo(target).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) return "excel";
  if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv")) return "text";
  if (suffix == QLatin1String("dbf")) return "dbf";
  throw UsageError(QStringLiteral("cannot tell the format of %1: give --format").arg(target));
}

int exportCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> target = TakeOption(args, QStringLiteral("-o"));
  const std::optional<QString> failTarget = TakeOption(args, QStringLiteral("--fail-target"));
  const std::optional<QString> format = TakeOption(args, QStringLiteral("--format"));
  const std::optional<QString> separator = TakeOption(args, QStringLiteral("--separator"));
  const std::optional<QString> part = TakeOption(args, QStringLiteral("--part"));
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  if (args.size() != 1 || (!target && !failTarget))
    throw UsageError(QStringLiteral("export needs SOURCE and -o TARGET"));
  const QString source = args[0];
  const uint8_t kind = KindFor(source, kindOption);
  const bool isReturn = kind == kPayrollReturn || kind == kBatchReturn;
  const QString fmt = formatOf(target ? *target : *failTarget, format);

  bool succ = true, fail = isReturn;
  if (part) {
    if (!isReturn) throw UsageError(QStringLiteral("--part applies to return files"));
    if (*part == QLatin1String("succ")) fail = false;
    else if (*part == QLatin1String("fail")) succ = false;
    else if (*part != QLatin1String("all"))
      throw UsageError(QStringLiteral("--part must be succ, fail or all"));
  }
  if (isReturn && succ && !target) throw UsageError(QStringLiteral("the succeeded records need -o"));
  if (isReturn && fail && !failTarget)
    throw UsageError(QStringLiteral("the failed records need --fail-target"));
  if (!isReturn && failTarget)
    throw UsageError(QStringLiteral("--fail-target applies to return files"));
  if (isReturn && succ && fail &&
      QFileInfo(*target).absoluteFilePath().compare(QFileInfo(*failTarget).absoluteFilePath(),
                                                    Qt::CaseInsensitive) == 0)
    throw OrdalError(QStringLiteral("成功记录和失败记录不能导出到同一个文件."));

  LoadedFile file = LoadDataFile(source, kind);
  std::unique_ptr<TFileOpr> op;
  QString* second = nullptr;
  if (fmt == QLatin1String("excel")) {
    if (isReturn && fail) throw UsageError(QStringLiteral("a workbook holds both parts: give -o alone"));
    op = std::make_unique<TExcelFileOpr>();
  } else if (fmt == QLatin1String("text")) {
    auto text = std::make_unique<TTextFileOpr>();
    if (separator) text->Separator = separatorOf(*separator);
    else if (QFileInfo(target ? *target : *failTarget).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
      text->Separator = ',';
    second = &text->SecondFileName;
    op = std::move(text);
  } else if (fmt == QLatin1String("dbf")) {
    auto dbf = std::make_unique<TDBFFileOpr>();
    second = &dbf->SecondFileName;
    op = std::move(dbf);
  } else {
    throw UsageError(QStringLiteral("unknown --format %1").arg(fmt));
  }
  op->FileKind = kind;
  op->PrimaryTable = file.first.get();
  op->SecondaryTable = file.second.get();
  if (isReturn && fmt != QLatin1String("excel")) {
    if (!succ) op->PrimaryTable = nullptr;
    if (!fail) op->SecondaryTable = nullptr;
    if (fail) *second = *failTarget;
  } else if (isReturn && !fail) {
    op->SecondaryTable = nullptr;
  }
  op->FileName = target ? *target : QString();

  ScriptedProgress progress;
  op->ProgressDlg = &progress;
  PrompterScope prompter;
  op->Write();
  if (op->Status == kStatusFailed) throw OrdalError(op->FailMessage);
  if (op->Status != kStatusOk) throw OrdalError(QStringLiteral("已取消."));
  return kExitOk;
}

const CommandRegistration registration(QStringLiteral("export"), exportCommand);

}  // namespace

}  // namespace ordal::cli
