// ordal-cli reorder: the batch return re-ordering tool without its dialog. The three files
// stand in for the dialog's boxes and pass the same checks.
#include "cli_app.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "datafiles/batch_return_order.h"
#include "feedback/scripted_progress.h"
#include "text/ordal_error.h"

namespace ordal::cli {

namespace {

int reorderCommand(const QStringList& arguments) {
  if (arguments.size() != 3)
    throw UsageError(QStringLiteral("reorder needs DATA.btk RETURN.bth NEW.bth"));
  const BatchReturnOrderPaths paths{arguments.at(0), arguments.at(1), arguments.at(2)};
  const QString refusal = CheckBatchHuiPanOrderPaths(paths);
  if (!refusal.isEmpty()) throw OrdalError(refusal);
  if (paths.NewReturnFile.trimmed().isEmpty())
    throw UsageError(QStringLiteral("reorder needs the new return file"));

  ScriptedProgress progress;
  BatchReturnOrder order([&paths]() { return std::optional(paths); }, &progress);
  order.Run();
  if (order.Status != 0)
    throw OrdalError(order.FailMessage.isEmpty() ? UnknownErrorText() : order.FailMessage);
  // Any notice the readers gave, and "处理完毕".
  for (const Notice& notice : order.Notices) PrintOut(notice.Text + QLatin1Char('\n'));
  PrintOut(BatchReturnOrderDoneText() + QLatin1Char('\n'));
  return kExitOk;
}

const CommandRegistration kReorder(QStringLiteral("reorder"), reorderCommand);

}  // namespace

}  // namespace ordal::cli
