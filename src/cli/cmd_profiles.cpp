// ordal-cli profiles: the import profiles kept for the windows and for import --profile.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "porting/import_profile.h"
#include "porting/import_profile_store.h"
#include "records/file_kind.h"

namespace ordal::cli {

namespace {

// Lists, shows or deletes stored profiles. The kind option is taken out first, wherever it stands,
// so the first remaining argument is the action and the rest are checked for that action. Listing
// can span the kinds, while show and delete work on one name within one kind. A bad command line
// raises UsageError; a failing store raises OrdalError with the store's own message.
int profilesCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> kindWord = TakeOption(args, QStringLiteral("--kind"));
  if (args.isEmpty()) throw UsageError(QStringLiteral("profiles needs list, show or delete"));
  const QString action = args.takeFirst();
  const ImportProfileStore store;

  if (action == QLatin1String("list")) {
    if (!args.isEmpty()) throw UsageError(QStringLiteral("profiles list takes no NAME"));
    QJsonArray out;
    // Without --kind the output is grouped in this order.
    QList<int> kinds{kPayrollData, kWithholdingData, kBatchData};
    if (kindWord) kinds = {DataKindOption(*kindWord)};
    for (int kind : kinds) {
      for (const QString& name : store.Names(kind)) {
        QJsonObject item{{QStringLiteral("name"), name},
                         {QStringLiteral("kind"), DataKindWord(kind)},
                         {QStringLiteral("file"), store.PathOf(kind, name)}};
        QString error;
        // The profile is loaded only to test it: one that cannot be read stays in the list, with
        // its error added.
        if (!store.Load(kind, name, &error)) item.insert(QStringLiteral("error"), error);
        out.append(item);
      }
    }
    PrintOut(QJsonDocument(out).toJson(QJsonDocument::Indented));
    return kExitOk;
  }
  if (action != QLatin1String("show") && action != QLatin1String("delete"))
    throw UsageError(QStringLiteral("profiles needs list, show or delete"));
  // Profiles are stored per kind, so a name alone does not identify one.
  if (args.size() != 1 || !kindWord)
    throw UsageError(QStringLiteral("profiles %1 needs NAME and --kind").arg(action));
  const uint8_t kind = DataKindOption(*kindWord);
  QString error;
  if (action == QLatin1String("show")) {
    const std::optional<ImportProfile> profile = store.Load(kind, args[0], &error);
    if (!profile) throw OrdalError(error);
    QByteArray text = profile->ToText();
    // Drops the three-byte UTF-8 mark, and below CRLF becomes LF, so the output is plain text.
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    PrintOut(QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return kExitOk;
  }
  // Only delete gets this far; other actions have returned or thrown.
  if (!store.Remove(kind, args[0], &error)) throw OrdalError(error);
  return kExitOk;
}

const CommandRegistration registration(QStringLiteral("profiles"), profilesCommand);

}  // namespace

}  // namespace ordal::cli
