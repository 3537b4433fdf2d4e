#include "cli_app.h"

#include "cli_commands.h"
#include "cli_output.h"
#include "config/app_paths.h"
#include "text/ordal_error.h"

namespace ordal::cli {

namespace {

const char kUsage[] =
    "Usage: ordal-cli [--config-dir DIR] COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  registry list\n"
    "  registry add --kind 1|2 --number N --description D   (key on standard input)\n"
    "  registry replace --number N [--new-number M] [--description D] [--keep-key]\n"
    "                   (new key on standard input unless --keep-key)\n"
    "  registry delete --number N\n"
    "  registry check --number N [--key-stdin]\n"
    "  info FILE [--kind K]                 what a data file holds (JSON)\n"
    "  dump FILE [--kind K] [--return-part succ|fail|all]   its records (JSON)\n"
    "  convert SRC DST [--kind K] [--agreement NO]   save in the current standard format\n"
    "  reorder DATA.btk RETURN.bth NEW.bth   (batch return in the data file's order)\n"
    "  import SOURCE --kind payroll|withholding|batch -o TARGET [--format F]\n"
    "         [--separator tab|comma|semicolon|bar|space] [--start-row R] [--start-col C]\n"
    "         [--agreement N] [--currency CODE] [--period YYYYMM] [--batch TEXT] [--skip-bad]\n"
    "         a workbook, text, DBF or Shenzhen file (F: excel text dbf kovra-fixed\n"
    "         kovra-variable kovra-dbf mobile shekou; from SOURCE's extension when not\n"
    "         given) into a data file; every finding printed as JSON; with an error and\n"
    "         no --skip-bad nothing is written (exit 1); payroll and withholding need\n"
    "         --agreement N (a registered number)\n"
    "         workbooks and text files by their column titles (a heading row among the\n"
    "         first ten): --by-title, --profile NAME, --map 户名=姓名 (repeated),\n"
    "         --heading-row N; --save-profile NAME keeps the columns found as a profile\n"
    "  profiles list [--kind K] | show NAME --kind K | delete NAME --kind K\n"
    "         the import profiles (plain-text files in the profiles folder)\n"
    "  import RETURN.agh|RETURN.bth --kind payroll|withholding [--part succ|fail|all] -o TARGET\n"
    "         a return file's records (a failed record: what is still owed; a .bth: its\n"
    "         opened accounts)\n"
    "  import ... --expect-count N --expect-amount A   nothing is written unless the records\n"
    "         taken add up to the expected count and amount (e.g. the HR system's summary)\n"
    "  check FILE.agf|.agk|.btk [--against EARLIER.agf|.agk|.agh] [--percent P] [--history]\n"
    "         [--expect-count N] [--expect-amount A] [--confirm-repeats] [--opening-date YYYYMMDD]\n"
    "         every problem of the batch, the comparison with an earlier one (amount changes\n"
    "         above P %, 30 by default) as JSON; exit 1 when an error is found\n"
    "  history add FILE... | history count | history clear   the payee history of the saves\n"
    "  export SOURCE -o TARGET [--format F] [--separator tab|comma|semicolon|bar|space]\n"
    "         a data or return file in another format, F from TARGET's extension\n"
    "         (excel .xlsx, text .txt .csv, dbf .dbf); a return's failed records go to\n"
    "         --fail-target FILE (text, dbf; --part succ|fail|all, all by default)\n"
    "  export RETURN.agh --format kovra-fixed|mobile --source PAY.ttl\n"
    "  export RETURN.agh --format kovra-variable|kovra-dbf --source DIR   (Head, Data)\n"
    "         the answer to the source pair, written beside it (PAY_H.ttl, Head_H ...)\n"
    "  export RETURN.agh --format shekou --source DIR|QUELM.dbf [-o FILE] [--fail-target FILE]\n"
    "         the answer tables, STK1.dbf and STK2.dbf beside quelm.dbf by default\n"
    "         (a folder as SOURCE: the bank's DBF return pair STK1.dbf, STK2.dbf in it)\n"
    "\n"
    "Options:\n"
    "  --config-dir DIR   folder of Config.dat, Param.ini and ordal.ini\n"
    "  -h, --help         this text\n";

}  // namespace

int Run(const QStringList& arguments) {
  QStringList args = arguments.mid(1);
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("-"))) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("-h") || opt == QLatin1String("--help")) {
      PrintOut(QByteArray(kUsage));
      return kExitOk;
    }
    if (opt == QLatin1String("--config-dir") && !args.isEmpty()) {
      AppPaths::SetConfigDirOverride(args.takeFirst());
      continue;
    }
    PrintError(QStringLiteral("unknown option: %1\n").arg(opt) + QString::fromLatin1(kUsage));
    return kExitUsage;
  }
  if (args.isEmpty()) {
    PrintError(QString::fromLatin1(kUsage));
    return kExitUsage;
  }
  const QString command = args.takeFirst();
  try {
    const CommandTable& table = Commands();
    auto it = table.find(command);
    if (it == table.end()) {
      PrintError(QStringLiteral("unknown command: %1\n").arg(command) +
                 QString::fromLatin1(kUsage));
      return kExitUsage;
    }
    return it->second(args);
  } catch (const UsageError& e) {
    PrintError(e.message() + QLatin1Char('\n') + QString::fromLatin1(kUsage));
    return kExitUsage;
  } catch (const OrdalError& e) {
    PrintError(e.message());
    return kExitFailure;
  } catch (const std::exception& e) {
    PrintError(QString::fromLocal8Bit(e.what()));
    return kExitFailure;
  }
}

}  // namespace ordal::cli
