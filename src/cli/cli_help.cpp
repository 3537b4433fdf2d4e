/*
 * Holds the texts the command-line tool prints about itself and assembles them on request. One
 * table supplies both the command list in the general usage and the full help of a single command,
 * so the two share their words and order. Run prints the usage when no command or an unknown one
 * is given, and a command's own help on request or after a usage error. The table is separate from
 * the one that maps words to functions, and nothing here compares the two.
 */
#include "cli_help.h"

#ifndef ORDAL_VERSION
#error "ORDAL_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace ordal::cli {

namespace {

// Plain pointers to string literals, which last for the whole run, so nothing is copied or freed
// until a text is asked for.
struct CommandText {
  // Must equal the word the command is registered under, and stay ASCII, because CommandHelp
  // compares it as Latin-1.
  const char* word;
  // Has no line break of its own; UsageText adds one after it.
  const char* summary;  // one line in the usage
  // Ends with a line break, unlike the summary, and is printed as it stands.
  const char* help;     // the whole help of the command
};

// A new command needs an entry here as well as a registration. Without the entry it still runs,
// but it is absent from the usage, its --help is passed on to the command as an ordinary argument,
// and a usage error shows the general usage. The order here is the order in the usage. Words must
// be unique, since a lookup stops at the first match. The lines of a help text are adjacent
// literals that the compiler joins, so a comma belongs only after the last one. Option words are
// repeated by hand: the separators must match SeparatorOption, and the --kind words of import must
// match DataKindOption.
const CommandText kCommands[] = {
    {"registry", "协议号登记簿：列出、登记、修改、删除、核对协议号",
     "用法: ordal-cli registry list\n"
     "      ordal-cli registry add --kind 1|2 --number 协议号 --description 说明\n"
     "      ordal-cli registry replace --number 协议号 [--new-number 新协议号]\n"
     "                [--description 说明] [--keep-key]\n"
     "      ordal-cli registry delete --number 协议号\n"
     "      ordal-cli registry check --number 协议号 [--key-stdin]\n"
     "\n"
     "维护协议号登记簿 Config.dat，与窗口中的“协议号维护”检查相同。\n"
     "协议密钥从标准输入读一行，从不显示，也不写入日志。\n"
     "\n"
     "子命令:\n"
     "  list               以 JSON 列出代发和代扣的协议号和说明（不含密钥）\n"
     "  add                登记新协议号；--kind 1 为代发，2 为代扣；密钥从标准输入读\n"
     "  replace            修改协议号、说明或密钥；不加 --keep-key 时新密钥从标准输入读\n"
     "  delete             删除协议号（用它保存过的文件仍能打开）\n"
     "  check              协议号是否已登记；加 --key-stdin 时同时核对标准输入给出的密钥\n"},
    {"info", "数据文件的类型、协议号和文件头（JSON）",
     "用法: ordal-cli info 文件 [--kind 类型]\n"
     "\n"
     "以 JSON 显示数据文件的类型、版本、协议号、文件头（币种、年月、笔数、合计金额\n"
     "等）和各表的字段，以及文件是否用标准密钥加密。协议密钥本身从不显示。\n"
     "\n"
     "选项:\n"
     "  --kind 类型        0 代发、1 代扣、2 代发代扣返回、3 批量开户、4 批量开户返回；\n"
     "                     不给时按扩展名 .agf .agk .agh .btk .bth 判断\n"},
    {"dump", "数据文件的全部记录（JSON）",
     "用法: ordal-cli dump 文件 [--kind 类型] [--return-part succ|fail|all]\n"
     "\n"
     "以 JSON 显示数据文件的文件头和每一条记录。\n"
     "\n"
     "选项:\n"
     "  --kind 类型        同 info\n"
     "  --return-part 部分 返回文件（.agh .bth）只显示成功（succ）、失败（fail）\n"
     "                     或全部（all）记录\n"},
    {"convert", "把数据文件另存为当前的标准格式",
     "用法: ordal-cli convert 源文件 目标文件 [--kind 类型] [--agreement 协议号]\n"
     "\n"
     "读入源文件（旧的 XML 格式或标准格式），以当前的标准格式保存为目标文件。\n"
     "目标文件的扩展名须与源文件的类型相同。\n"
     "\n"
     "选项:\n"
     "  --kind 类型        同 info\n"
     "  --agreement 协议号 代发、代扣文件改用这个已登记的协议号及其密钥保存\n"},
    {"reorder", "按数据文件的顺序重排批量开户返回文件",
     "用法: ordal-cli reorder 数据.btk 返回.bth 新返回.bth\n"
     "\n"
     "与“工具 › 批量开户回盘调整”相同：把银行的批量开户返回文件按批量开户数据\n"
     "文件中的记录顺序重排，另存为新返回文件。原来的两个文件不变。\n"},
    {"import", "把 Excel、文本、DBF 或深圳格式的文件导入为数据文件",
     "用法: ordal-cli import 源文件 --kind payroll|withholding|batch -o 目标文件\n"
     "                [--format 格式] [--separator tab|comma|semicolon|bar|space]\n"
     "                [--start-row 行] [--start-col 列] [--agreement 协议号]\n"
     "                [--currency 币种] [--period YYYYMM] [--batch 批次说明] [--skip-bad]\n"
     "      ordal-cli import 返回文件.agh|.bth --kind payroll|withholding\n"
     "                [--part succ|fail|all] -o 目标文件\n"
     "\n"
     "读完整个源文件，把发现的每个问题（位置、原值和改后的值、错误或警告）以 JSON\n"
     "输出到标准输出。有错误而未加 --skip-bad 时不写目标文件，退出码为 1。\n"
     "从返回文件导入时，失败的记录导入为仍需支付的金额；.bth 导入开户成功的账户。\n"
     "\n"
     "选项:\n"
     "  --kind 种类        payroll 代发、withholding 代扣、batch 批量开户\n"
     "  -o 目标文件        要写的数据文件（.agf .agk .btk）\n"
     "  --format 格式      excel text dbf kovra-fixed kovra-variable kovra-dbf mobile\n"
     "                     shekou；不给时按源文件的扩展名判断\n"
     "  --separator 分隔符 文本文件的分隔符：tab 制表符、comma 逗号、semicolon 分号、\n"
     "                     bar 竖线、space 空格\n"
     "  --start-row 行     从第几行读起（从 1 数起，默认 2：第 1 行是标题）\n"
     "  --start-col 列     从第几列读起（从 1 数起，默认 1）\n"
     "  --agreement 协议号 代发、代扣文件的协议号（须已登记）\n"
     "  --currency 币种    币种代码，例如 10（人民币）\n"
     "  --period YYYYMM    代发、代扣的年月\n"
     "  --batch 批次说明   批次说明\n"
     "  --skip-bad         有错误的行不导入，其余照常写入\n"
     "  --expect-count 笔数  --expect-amount 金额\n"
     "                     导入的笔数和合计金额与给出的（例如人事系统的汇总）不符时\n"
     "                     不写目标文件\n"
     "  --part 部分        从返回文件导入成功（succ）、失败（fail）或全部（all）记录\n"
     "\n"
     "按标题对应栏目（Excel 和文本文件；标题行在前十行中自动查找）:\n"
     "  --by-title         按各栏的标题及其常用同义词对应字段，不按固定列顺序\n"
     "  --profile 方案     使用保存过的导入方案（见 profiles 命令）\n"
     "  --map 字段=栏目    指定字段对应的栏目（标题或列字母），可多次给出，\n"
     "                     例如 --map 户名=姓名 --map 金额=实发工资\n"
     "  --heading-row 行   标题行是第几行（1 到 10）\n"
     "  --save-profile 方案  把这次对应的栏目保存为导入方案\n"},
    {"profiles", "导入方案：列出、显示、删除",
     "用法: ordal-cli profiles list [--kind payroll|withholding|batch]\n"
     "      ordal-cli profiles show 方案 --kind payroll|withholding|batch\n"
     "      ordal-cli profiles delete 方案 --kind payroll|withholding|batch\n"
     "\n"
     "导入方案是配置文件夹中 profiles/<种类>/ 下的文本文件，记着文件的栏目与字段的\n"
     "对应；可以复制给同事，放进同一文件夹即可使用。\n"
     "\n"
     "子命令:\n"
     "  list               以 JSON 列出方案的名称、种类和文件\n"
     "  show               显示方案的内容\n"
     "  delete             删除方案\n"},
    {"check", "整批检查数据文件，并与上一批比较（JSON）",
     "用法: ordal-cli check 文件.agf|.agk|.btk [--against 上一批.agf|.agk|.agh]\n"
     "                [--percent 百分比] [--history] [--expect-count 笔数]\n"
     "                [--expect-amount 金额] [--confirm-repeats]\n"
     "                [--opening-date YYYYMMDD]\n"
     "\n"
     "与窗口中的整批检查相同：按导入和录入的规则检查每一条记录，找出重复的记录，\n"
     "核对控制总数；给出上一批时列出金额变化等差异。结果以 JSON 输出，发现错误时\n"
     "退出码为 1。文件本身不会被改动。\n"
     "\n"
     "选项:\n"
     "  --against 文件     与上一批（代发、代扣数据文件或银行返回文件）比较\n"
     "  --percent 百分比   金额变化超过这个百分比时列出，默认 30\n"
     "  --history          与保存过的收款人记录比较（见 history 命令）\n"
     "  --expect-count 笔数  --expect-amount 金额\n"
     "                     核对笔数和合计金额\n"
     "  --confirm-repeats  户名、账号和金额都相同的重复记录已经核实：由错误改为警告\n"
     "  --opening-date YYYYMMDD\n"
     "                     批量开户文件：银行开户的日期，默认今天；证件有效期按它检查\n"},
    {"history", "收款人记录：加入、计数或清除已保存的批次",
     "用法: ordal-cli history add 文件.agf|.agk...\n"
     "      ordal-cli history count\n"
     "      ordal-cli history clear\n"
     "\n"
     "窗口每次保存代发、代扣文件时记下收款人，供 check --history 比较。\n"
     "\n"
     "子命令:\n"
     "  add                把这些文件的批次加入收款人记录，与保存时相同\n"
     "  count              显示记录的条数\n"
     "  clear              清除全部记录\n"},
    {"export", "把数据文件或返回文件导出为 Excel、文本、DBF 或深圳格式",
     "用法: ordal-cli export 源文件 -o 目标文件 [--format 格式]\n"
     "                [--separator tab|comma|semicolon|bar|space]\n"
     "                [--part succ|fail|all] [--fail-target 文件]\n"
     "      ordal-cli export 返回.agh --format kovra-fixed|mobile --source 源.ttl\n"
     "      ordal-cli export 返回.agh --format kovra-variable|kovra-dbf --source 文件夹\n"
     "      ordal-cli export 返回.agh --format shekou --source 文件夹|QUELM.dbf\n"
     "                [-o 文件] [--fail-target 文件]\n"
     "\n"
     "与窗口中“导入导出”菜单的导出相同。所有目标文件先写在临时文件夹里，全部成功\n"
     "后才一起放到目标位置：导出失败时不留下新文件，原有文件保持不变。\n"
     "\n"
     "选项:\n"
     "  -o 目标文件        格式按扩展名判断：.xlsx .xls 为 Excel，.txt .csv 为文本，\n"
     "                     .dbf 为旧版 DBF\n"
     "  --format 格式      excel text dbf kovra-fixed kovra-variable kovra-dbf mobile\n"
     "                     shekou\n"
     "  --separator 分隔符 文本文件的分隔符，同 import\n"
     "  --part 部分        返回文件导出成功（succ）、失败（fail）或全部（all，默认）记录\n"
     "  --fail-target 文件 返回文件的失败记录写到这个文件（文本或 DBF）\n"
     "  --source 文件      深圳格式的回盘：银行返回所对应的源文件或文件夹，\n"
     "                     回盘文件写在它旁边（PAY_H.ttl、Head_H 等）\n"},
};

}  // namespace

// The tool's name and the version from the build, with the line break included.
QString VersionText() {
  return QStringLiteral("ordal-cli（代发代扣命令行工具）%1\n").arg(QStringLiteral(ORDAL_VERSION));
}

// Built anew at each call in three pieces: the synopsis, one line per table entry, and the
// options, exit codes and configuration folders. Run also appends it to an error message, so it
// starts directly with the synopsis and no blank line.
QString UsageText() {
  QString text = QStringLiteral(
      "用法: ordal-cli [--config-dir 文件夹] 命令 [参数...]\n"
      "      ordal-cli 命令 --help\n"
      "\n"
      "代发、代扣、批量开户数据文件的命令行工具，与桌面程序 ordal 使用同一套检查。\n"
      "\n"
      "命令:\n");
  // The width of -10 pads the word on the right: "info" gets six spaces, so with the two leading
  // ones the summaries line up from the thirteenth column. A word of ten letters or more would
  // touch its summary. The summary is filled in last, so a percent sign in it is not taken for a
  // placeholder.
  for (const CommandText& c : kCommands)
    text += QStringLiteral("  %1%2\n")
                .arg(QString::fromUtf8(c.word), -10)
                .arg(QString::fromUtf8(c.summary));
  // Fixed text that has to be changed by hand with the code: the options are those Run accepts
  // before the command word, and the exit codes 0, 1 and 2 are the constants kExitOk, kExitFailure
  // and kExitUsage.
  text += QStringLiteral(
      "\n"
      "选项:\n"
      "  --config-dir 文件夹  Config.dat、Param.ini 和 ordal.ini 所在的文件夹\n"
      "  -h, --help           显示本帮助\n"
      "  --version            显示版本\n"
      "\n"
      "退出码:\n"
      "  0  成功\n"
      "  1  失败（原因显示在标准错误输出）\n"
      "  2  用法错误\n"
      "\n"
      "配置文件夹:\n"
      "  依次使用 --config-dir、环境变量 ORDAL_HOME、程序所在的文件夹（其中有\n"
      "  Param.ini 或 Config.dat 且可写时），否则用户自己的数据文件夹\n"
      "  （~/.local/share/ordal/ordal）。新的配置文件夹第一次使用时放入随程序提供的\n"
      "  Param.ini 和 ordal.ini，已有的文件不会被覆盖。\n");
  return text;
}

// Lists the words that have a help text, in table order. They come from kCommands and not from
// Commands(), so a command that is registered but has no entry is not among them.
QStringList HelpCommands() {
  QStringList words;
  for (const CommandText& c : kCommands) words << QString::fromUtf8(c.word);
  return words;
}

// An empty result means that the word has no help text, which leaves the choice to the caller: Run
// goes on to the command lookup after --help, while usageOf falls back to the general usage.
std::optional<QString> CommandHelp(const QString& command) {
  // The whole word must match, upper and lower case included: "info" finds the second entry,
  // "Info" and "inf" find none. The help is decoded as UTF-8 because it holds Chinese text, while
  // the word needs only Latin-1.
  for (const CommandText& c : kCommands)
    if (command == QLatin1String(c.word)) return QString::fromUtf8(c.help);
  return std::nullopt;
}

}  // namespace ordal::cli
