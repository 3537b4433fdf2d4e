// ordal-cli history: the payee history the windows' saves keep, for scripts.
//   history add FILE...   adds the batches of payroll and withholding files, as a save does
//   history count         prints the number of entries
//   history clear         forgets every batch
#include <QFileInfo>

#include "checks/history_check.h"
#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "history/payee_database.h"
#include "records/file_kind.h"

namespace ordal::cli {

namespace {

int historyCommand(const QStringList& arguments) {
  QStringList args = arguments;
  if (args.isEmpty()) throw UsageError(QStringLiteral("history needs add, count or clear"));
  const QString verb = args.takeFirst();
  PayeeDatabase history;
  if (verb == QLatin1String("clear") && args.isEmpty()) {
    history.Clear();
    return kExitOk;
  }
  if (verb == QLatin1String("count") && args.isEmpty()) {
    PrintOut(QString::number(history.EntryCount()) + u'\n');
    return kExitOk;
  }
  if (verb != QLatin1String("add") || args.isEmpty())
    throw UsageError(QStringLiteral("history add FILE..., history count or history clear"));
  for (const QString& path : args) {
    const FileKind kind = FileKindOfPath(path);
    if (kind != kPayrollData && kind != kWithholdingData)
      throw UsageError(QStringLiteral("history add takes .agf and .agk files"));
    const std::unique_ptr<Document> file = LoadDataFile(path, kind);
    const HeaderValues& header = file->Header();
    history.Add(PayeeBatchOf(file->Table(), kind, header.Value("CnvNbr"),
                             QString::fromLatin1(header.Value("Year") + header.Value("Month")),
                             QFileInfo(path).absoluteFilePath()));
  }
  return kExitOk;
}

const CommandRegistration registration(QStringLiteral("history"), historyCommand);

}  // namespace

}  // namespace ordal::cli
