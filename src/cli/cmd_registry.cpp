// ordal-cli registry: the agreement registry for scripts. Changes go through the same editor
// as the agreement maintenance dialog, so they are checked and refused alike, and each runs as
// one registry transaction: checked and applied against Config.dat as it is under the lock, so
// a window or another ordal-cli saving at the same moment loses nothing. Keys are read from
// standard input (before the lock is taken) and never printed.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "registry/agreement_editor.h"
#include "registry/agreement_number_record.h"
#include "registry/agreement_registry.h"
#include "registry/agreement_row.h"
#include "registry/registry_transaction.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal::cli {

namespace {

void expectNoMore(const QStringList& args) {
  if (!args.isEmpty())
    throw UsageError(QStringLiteral("unexpected argument: %1").arg(args.first()));
}

QString required(QStringList& args, const QString& name) {
  std::optional<QString> value = TakeOption(args, name);
  if (!value) throw UsageError(QStringLiteral("%1 is required").arg(name));
  return *value;
}

// One line of standard input without its line end; nothing at all reads as the empty key.
QString readKeyLine() {
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return {};
  QByteArray line = in.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

void refuseOn(const std::optional<EntryRefusal>& refusal) {
  if (refusal) throw OrdalError(refusal->Message);
}

// Under the transaction's lock no other program can have saved in between.
void apply(AgreementEditor& editor) {
  if (editor.ApplyChanges() != AgreementEditor::ApplyResult::Saved)
    throw OrdalError(AgreementEditor::ChangedElsewhereMessage());
}

// The list and row of a number (trimmed, compared exactly), payroll first.
std::pair<int, int> rowOf(const AgreementEditor& editor, const QString& number) {
  const std::optional<GbkString> gbk = TryToGbk(TrimText(number));
  if (gbk && !gbk->isEmpty()) {
    for (int kind : {int(kAgreementPayroll), int(kAgreementWithholding)}) {
      const int row = editor.FindRow(kind, *gbk);
      if (row >= 0) return {kind, row};
    }
  }
  throw OrdalError(QStringLiteral("协议号%1不存在！").arg(TrimText(number)));
}

int listCommand(QStringList& args) {
  expectNoMore(args);
  const AgreementRegistry& registry = GetCnvList();
  QJsonArray agreements;
  for (int i = 0; i < registry.Count(); ++i) {
    const AgreementItem& item = registry.Items(i);
    QJsonArray numbers;
    for (const AgreementNumberRecord& n : item.Numbers) {
      QJsonArray keyAges;
      for (const AgreementKeyRecord& k : n.Keys) keyAges.append(k.Age);
      numbers.append(QJsonObject{{QStringLiteral("number"), FromGbk(n.Number)},
                                 {QStringLiteral("age"), n.Age},
                                 {QStringLiteral("keys"), keyAges}});
    }
    agreements.append(QJsonObject{{QStringLiteral("kind"), int(item.Kind)},
                                  {QStringLiteral("description"), FromGbk(item.Description)},
                                  {QStringLiteral("numbers"), numbers}});
  }
  PrintOut(QJsonDocument(agreements).toJson(QJsonDocument::Indented));
  return kExitOk;
}

int addCommand(QStringList& args) {
  const QString kindText = required(args, QStringLiteral("--kind"));
  const QString number = required(args, QStringLiteral("--number"));
  const QString description = required(args, QStringLiteral("--description"));
  expectNoMore(args);
  int kind = 0;
  if (kindText == QLatin1String("1"))
    kind = kAgreementPayroll;
  else if (kindText == QLatin1String("2"))
    kind = kAgreementWithholding;
  else
    throw UsageError(QStringLiteral("--kind must be 1 (payroll) or 2 (withholding)"));
  const QString key = readKeyLine();
  AgreementRegistry registry;
  RegistryTransaction change(registry);
  AgreementEditor editor(registry);
  refuseOn(editor.Add(kind, {number, description, key, key}));
  apply(editor);
  return kExitOk;
}

int replaceCommand(QStringList& args) {
  const QString number = required(args, QStringLiteral("--number"));
  const std::optional<QString> newNumber = TakeOption(args, QStringLiteral("--new-number"));
  const std::optional<QString> description = TakeOption(args, QStringLiteral("--description"));
  const bool keepKey = TakeFlag(args, QStringLiteral("--keep-key"));
  expectNoMore(args);
  const QString typedKey = keepKey ? QString() : readKeyLine();
  AgreementRegistry registry;
  RegistryTransaction change(registry);
  AgreementEditor editor(registry);
  const auto [kind, row] = rowOf(editor, number);
  const AgreementRow& current = editor.Rows(kind).at(row).Row;
  // Like the dialog's boxes, which show the selected row until they are typed over.
  const QString key = keepKey ? FromGbk(current.Key) : typedKey;
  refuseOn(editor.Replace(kind, row,
                          {newNumber.value_or(FromGbk(current.Number)),
                           description.value_or(FromGbk(current.Description)), key, key}));
  if (editor.IsChanged()) apply(editor);
  return kExitOk;
}

int deleteCommand(QStringList& args) {
  const QString number = required(args, QStringLiteral("--number"));
  expectNoMore(args);
  AgreementRegistry registry;
  RegistryTransaction change(registry);
  AgreementEditor editor(registry);
  const auto [kind, row] = rowOf(editor, number);
  editor.Delete(kind, row);
  apply(editor);
  return kExitOk;
}

int checkCommand(QStringList& args) {
  const QString number = required(args, QStringLiteral("--number"));
  const bool withKey = TakeFlag(args, QStringLiteral("--key-stdin"));
  expectNoMore(args);
  const AgreementRegistry& registry = GetCnvList();
  const GbkString gbkNumber = TryToGbk(TrimText(number)).value_or(GbkString());
  if (gbkNumber.isEmpty() || !registry.HasNumber(gbkNumber)) {
    PrintError(QStringLiteral("协议号%1没有登记.").arg(number));
    return kExitFailure;
  }
  if (withKey) {
    const std::optional<GbkString> key = TryToGbk(TrimText(readKeyLine()));
    if (!key || !registry.HasKey(gbkNumber, *key)) {
      PrintError(QStringLiteral("协议号%1没有登记该密钥.").arg(number));
      return kExitFailure;
    }
  }
  return kExitOk;
}

int registryCommand(const QStringList& arguments) {
  QStringList args = arguments;
  if (args.isEmpty()) throw UsageError(QStringLiteral("registry needs a subcommand"));
  const QString sub = args.takeFirst();
  if (sub == QLatin1String("list")) return listCommand(args);
  if (sub == QLatin1String("add")) return addCommand(args);
  if (sub == QLatin1String("replace")) return replaceCommand(args);
  if (sub == QLatin1String("delete")) return deleteCommand(args);
  if (sub == QLatin1String("check")) return checkCommand(args);
  throw UsageError(QStringLiteral("unknown registry subcommand: %1").arg(sub));
}

const CommandRegistration kRegistry(QStringLiteral("registry"), registryCommand);

}  // namespace

}  // namespace ordal::cli
