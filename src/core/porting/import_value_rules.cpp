#include "porting/import_value_rules.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/clock.h"
#include "feedback/import_problem.h"
#include "feedback/source_place.h"
#include "porting/excel_batch_rules.h"
#include "porting/excel_sheet.h"
#include "porting/source_value.h"
#include "records/batch_record_checks.h"
#include "records/code_tables.h"
#include "records/id_card.h"
#include "records/record_table.h"

namespace ordal {

namespace {

// A number as a workbook shows it in its general format: 15 significant digits, trailing
// zeros dropped, in plain notation ("2.34499999", "0.3" for 0.1 + 0.2).
QString ShownNumberText(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  if (result.ec != std::errc()) return QString();
  std::string text(buffer, result.ptr);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t e = text.find('e');
  if (e == std::string::npos || e < 2) return QString();
  const int exponent = std::stoi(text.substr(e + 1));
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int before = exponent + 1;  // digits before the point
  std::string plain;
  if (before <= 0)
    plain = "0." + std::string(size_t(-before), '0') + digits;
  else if (size_t(before) >= digits.size())
    plain = digits + std::string(size_t(before) - digits.size(), '0');
  else
    plain = digits.substr(0, size_t(before)) + "." + digits.substr(size_t(before));
  if (digits == "0") plain = "0";
  return QString::fromLatin1((negative && plain != "0" ? "-" : "") + plain);
}

enum class Rule { Text, Name, Account, Amount, Date, Integer, Code, Gender, Occupation };

// Codes of one table and the names a grid shows for them.
struct CodeSet {
  QHash<QByteArray, GbkString> byUpperCode;  // upper-cased code -> code as the table has it
  QHash<QString, GbkString> byName;          // name -> code, the first line of a name wins
  QHash<QByteArray, QString> nameOf;         // code -> name
  QHash<QByteArray, bool> categories;        // occupation categories that have a sub-table
  bool present = false;                      // the table exists in Param.ini
};

void addLine(CodeSet& set, const GbkString& code, const GbkString& name) {
  const QByteArray upper = UpperAscii(code);
  if (!set.byUpperCode.contains(upper)) set.byUpperCode.insert(upper, code);
  const QString shown = FromGbk(name);
  if (!shown.isEmpty() && !set.byName.contains(shown)) set.byName.insert(shown, code);
  if (!set.nameOf.contains(code)) set.nameOf.insert(code, shown);
}

CodeSet codeSetOf(const CodeTables& tables, const QByteArray& section) {
  CodeSet set;
  if (const CodeSection* s = tables.Section(section)) {
    set.present = true;
    for (const CodeLine& line : s->lines) addLine(set, line.code, line.name);
  }
  return set;
}

// The occupations a record can hold: those of the sub-tables, and a category's own code
// where the category has no occupations listed (as the record dialog offers them).
CodeSet occupationSet(const CodeTables& tables) {
  CodeSet set;
  const CodeSection* categories = tables.Section("CIVCTCOD");
  if (!categories) return set;
  set.present = true;
  for (const CodeLine& category : categories->lines) {
    const CodeSection* sub = tables.Section("CIVCTCOD_" + category.code);
    if (sub && !sub->lines.isEmpty()) {
      set.categories.insert(UpperAscii(category.code), true);
      for (const CodeLine& line : sub->lines) addLine(set, line.code, line.name);
    }
  }
  for (const CodeLine& category : categories->lines)
    if (!set.categories.contains(UpperAscii(category.code)))
      addLine(set, category.code, category.name);
  return set;
}

CodeSet genderSet() {
  CodeSet set;
  set.present = true;
  addLine(set, "M", ToGbk(QStringLiteral("男")));
  addLine(set, "F", ToGbk(QStringLiteral("女")));
  return set;
}

const char* codeSectionOf(const QByteArray& upperName) {
  if (upperName == "XCNRCOD" || upperName == "XBTHCNR" || upperName == "XADRCNR") return "SYCNRCOD";
  if (upperName == "XFTCCNR") return "SYFTCCOD";
  if (upperName == "XCTFTYP") return "CICOPTYP";
  if (upperName == "XNIDRSN") return "M3CRSNID";
  if (upperName == "XOTCFLG") return "OTCFLAG";
  return nullptr;
}

// The column as messages name it: its title without the star of a required item.
QString columnOf(const SourcePlace& where, const FieldDef& field) {
  QString column = TrimText(where.column.isEmpty() ? field.title : where.column);
  while (column.endsWith(u'*') || column.endsWith(u'＊')) column.chop(1);
  return column;
}

QString quoted(const QString& column, const QString& value) {
  return QStringLiteral("%1 \"%2\"").arg(column, ShortValue(value));
}

// A fraction in a number cell going into a text field, as a person reads it: the fifteen
// significant digits a workbook keeps, without trailing zeros or an exponent.
QString fractionText(double number) {
  const double magnitude = std::fabs(number);
  const int whole = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
  QString text = QString::number(number, 'f', std::max(0, 15 - whole));
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// "6.22202100112346E+018": what a spreadsheet writes for a long number kept in a number
// cell when it saves text.
bool isExponentNotation(const GbkString& text) {
  // Without an exponent's letter there is nothing to match.
  if (!text.contains('E') && !text.contains('e')) return false;
  static const QRegularExpression pattern(
      QStringLiteral(R"(^\s*[+-]?\d+(\.\d*)?[Ee][+-]?\d+\s*$)"));
  return pattern.match(QString::fromLatin1(text)).hasMatch();
}

}  // namespace

struct ImportValueRules::FieldRules {
  struct Field {
    Rule rule = Rule::Text;
    int codeSet = -1;     // index into `codes`
    bool digits = false;  // a number written as digits: account, identity, mobile
    int size = 0;         // the field's width in bytes (texts)
  };
  std::vector<Field> fields;
  std::vector<CodeSet> codes;
  CodeSet provinces;
  int country = -1, type = -1, number = -1, gender = -1;  // identity fields of the batch kind
  int addressCountry = -1, province = -1;
};

ImportValueRules::ImportValueRules(int fileKind, const RecordTable& table)
    : kind_(fileKind), table_(table) {
  auto rules = std::make_shared<FieldRules>();
  const bool batch = fileKind == 3;
  std::shared_ptr<const CodeTables> tables;
  if (batch) tables = CodeTableCache();
  if (!tables) tables = std::make_shared<const CodeTables>();
  QHash<QByteArray, int> setOfSection;
  auto codeSetIndex = [&](const QByteArray& key, auto make) {
    auto it = setOfSection.find(key);
    if (it != setOfSection.end()) return *it;
    rules->codes.push_back(make());
    const int index = int(rules->codes.size()) - 1;
    setOfSection.insert(key, index);
    return index;
  };
  const QList<QByteArray>& dates = BatchDateFields();
  rules->fields.resize(size_t(std::max(0, table.FieldCount())));
  for (int i = 0; i < table.FieldCount(); ++i) {
    const FieldDef& def = table.Field(i);
    const QByteArray name = UpperAscii(def.name);
    FieldRules::Field& f = rules->fields[size_t(i)];
    f.size = def.size;
    if (def.type == FieldType::Currency) {
      f.rule = Rule::Amount;
    } else if (def.type == FieldType::Integer) {
      f.rule = dates.contains(name) ? Rule::Date : Rule::Integer;
    } else if (name == "XEACNAM" || name == "XCLTNAM") {
      f.rule = Rule::Name;
    } else if (name == "XEACNBR" && !batch) {
      f.rule = Rule::Account;
      f.digits = true;
    } else if (batch && name == "XCLTGND") {
      f.rule = Rule::Gender;
      f.codeSet = codeSetIndex("gender", genderSet);
    } else if (batch && name == "XVCTCOD") {
      f.rule = Rule::Occupation;
      f.codeSet = codeSetIndex("CIVCTCOD", [&] { return occupationSet(*tables); });
    } else if (const char* section = batch ? codeSectionOf(name) : nullptr) {
      f.rule = Rule::Code;
      f.codeSet = codeSetIndex(section, [&] { return codeSetOf(*tables, section); });
    }
    if (batch && (name == "XCTFIDC" || name == "XCLTMBL")) f.digits = true;
  }
  if (batch) {
    rules->provinces = codeSetOf(*tables, "PRVCHN");
    rules->country = table.FieldIndex("XCNRCOD");
    rules->type = table.FieldIndex("XCTFTYP");
    rules->number = table.FieldIndex("XCTFIDC");
    rules->gender = table.FieldIndex("XCLTGND");
    rules->addressCountry = table.FieldIndex("XADRCNR");
    rules->province = table.FieldIndex("XADRPVC");
  }
  rules_ = std::move(rules);
}

namespace {

// What a finding names; worked out only when there is one.
struct Context {
  PlaceRef where;
  ImportReport& report;
  const FieldDef& def;
  const SourceValue& value;

  QString column() const { return columnOf(where(), def); }
  QString before() const { return value.Shown(); }
  ConvertedValue error(const QString& reason) const {
    const QString shown = before();
    const SourcePlace place = where();
    report.AddError(place, shown,
                    quoted(columnOf(place, def), shown) + QStringLiteral(" ") + reason);
    return {};
  }
  void warn(const QString& after, const QString& reason) const {
    const QString shown = before();
    const SourcePlace place = where();
    report.AddWarning(place, shown, after,
                      quoted(columnOf(place, def), shown) + QStringLiteral("：") + reason);
  }
};

// GBK bytes of a text, nullopt when a character has none; ASCII without a converter.
std::optional<GbkString> gbkOf(const QString& text) {
  bool ascii = true;
  for (const QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
  if (ascii) return text.toLatin1();
  // One converter per thread: opening one costs more than converting a name. After an
  // error it is replaced, since a cleared converter of the system library does not reopen.
  thread_local std::optional<QStringEncoder> encoder;
  if (!encoder) encoder.emplace("GBK", QStringConverter::Flag::Stateless);
  GbkString out = encoder->encode(text);
  if (encoder->hasError()) {
    encoder.reset();
    return std::nullopt;
  }
  return out;
}

ConvertedValue stored(const GbkString& text) {
  ConvertedValue v;
  v.ok = true;
  v.text = text;
  return v;
}

ConvertedValue nullValue() {
  ConvertedValue v;
  v.ok = true;
  v.isNull = true;
  return v;
}

// A code field: the code in any letter case, the name the grid shows for it, or the item
// of a pick list ("CHN : 中国").
std::optional<GbkString> codeOf(const CodeSet& set, const QString& text, bool* mismatch) {
  *mismatch = false;
  const std::optional<GbkString> gbk = gbkOf(text);
  if (gbk) {
    if (auto it = set.byUpperCode.find(UpperAscii(*gbk)); it != set.byUpperCode.end()) return *it;
  }
  if (auto it = set.byName.find(text); it != set.byName.end()) return *it;
  qsizetype colon = text.indexOf(u':');
  if (colon < 0) colon = text.indexOf(u'：');
  if (colon > 0) {
    const QString codePart = TrimText(text.left(colon));
    const QString namePart = NormaliseBlanks(text.mid(colon + 1));
    const std::optional<GbkString> code = gbkOf(codePart);
    auto it = code ? set.byUpperCode.find(UpperAscii(*code)) : set.byUpperCode.end();
    if (it != set.byUpperCode.end()) {
      if (namePart.isEmpty() || set.nameOf.value(*it) == namePart) return *it;
      *mismatch = true;
    }
  }
  return std::nullopt;
}

}  // namespace

ConvertedValue ImportValueRules::Convert(int field, const SourceValue& value, PlaceRef where,
                                         ImportReport& report) const {
  if (field < 0 || field >= table_.FieldCount()) return {};
  const FieldDef& def = table_.Field(field);
  const FieldRules::Field& rule = rules_->fields[size_t(field)];
  const Context c{where, report, def, value};

  switch (value.kind) {
    case SourceValue::Kind::Empty:
      return nullValue();
    case SourceValue::Kind::Error:
      return c.error(QStringLiteral("是错误值，不能导入；请在Excel中改正该单元格后重新导入"));
    case SourceValue::Kind::FormulaWithoutValue:
      return c.error(QStringLiteral("公式没有计算结果；请在Excel中重新计算并保存后重新导入"));
    case SourceValue::Kind::Boolean:
      return c.error(QStringLiteral("是逻辑值（TRUE/FALSE）单元格，不能导入该栏"));
    case SourceValue::Kind::Number:
    case SourceValue::Kind::Date:
    case SourceValue::Kind::Text:
      break;
  }
  if (value.kind != SourceValue::Kind::Text && !std::isfinite(value.number))
    return c.error(QStringLiteral("不是有效的数值"));

  // --- amounts ---
  if (rule.rule == Rule::Amount) {
    AmountReading reading;
    QString written;
    if (value.kind == SourceValue::Kind::Date)
      return c.error(QStringLiteral("是日期单元格，不是金额"));
    if (value.kind == SourceValue::Kind::Number) {
      // The number as the workbook shows it (15 significant digits), rounded once to two
      // decimals: 2.34499999 is 2.34 and 0.01495 is 0.01, as the clerk reads them.
      written = ShownNumberText(value.number);
      reading = ReadAmountText(written);
      if (!reading.ok) return c.error(QStringLiteral("超出金额的范围"));
    } else {
      written = NormaliseBlanks(value.text);
      if (written.isEmpty()) return nullValue();
      reading = ReadAmountText(written);
      if (!reading.ok) return c.error(QStringLiteral("不是有效的金额"));
    }
    const Currency amount = reading.amount;
    if (kind_ == 0 || kind_ == 1) {
      if (amount < Currency())
        return c.error(QStringLiteral("不能导入：") + AmountNotPositiveMessage());
      if (amount == Currency() && !zeroAmountLeftOut_)
        return c.error(QStringLiteral("不能导入：") + AmountNotPositiveMessage());
      if (amount == Currency()) {
        const QString shown = c.before();
        report.Add(ImportProblem{
            where(), ShortValue(shown), QString(), ProblemSeverity::LeftOut,
            quoted(c.column(), shown) + (reading.rounded
                                             ? QStringLiteral(" 四舍五入到分后为0，该行不导入")
                                             : QStringLiteral(" 为0，该行不导入"))});
        ConvertedValue v;
        v.leftOut = true;
        v.amount = amount;
        return v;
      }
    }
    if (reading.rounded)
      c.warn(amount.ToFixed2(),
             QStringLiteral("超过两位小数，已四舍五入为 %1").arg(amount.ToFixed2()));
    ConvertedValue v = stored(amount.ToText());
    v.amount = amount;
    return v;
  }

  // --- dates and whole numbers ---
  if (rule.rule == Rule::Date || rule.rule == Rule::Integer) {
    const bool date = rule.rule == Rule::Date;
    if (value.kind == SourceValue::Kind::Date) {
      if (!date) return c.error(QStringLiteral("是日期单元格，该栏不是日期栏"));
      const std::optional<QString> digits = SerialDateText(value.number);
      if (!digits) return c.error(QStringLiteral("不是有效的日期"));
      return stored(digits->toLatin1());
    }
    QString text;
    if (value.kind == SourceValue::Kind::Number) {
      const std::optional<QString> digits = IntegerCellDigits(value.number);
      if (!digits)
        return c.error(date ? QStringLiteral("不是有效的日期（应为yyyymmdd，如20240201）")
                            : QStringLiteral("不是整数"));
      text = *digits;
    } else {
      text = NormaliseBlanks(value.text);
      if (text.isEmpty()) return nullValue();
    }
    if (!date) {
      bool ok = false;
      const int number = text.toInt(&ok);
      if (!ok) return c.error(QStringLiteral("不是整数"));
      return stored(QByteArray::number(number));
    }
    if (text == u"0" || text == kNoDate) return stored("0");
    const std::optional<QString> digits = ReadDateText(text);
    if (!digits) return c.error(QStringLiteral("不是有效的日期"));
    if (*digits != text) c.warn(*digits, QStringLiteral("已改写为 %1").arg(*digits));
    return stored(digits->toLatin1());
  }

  // --- texts ---
  // The changes of a text are told once, before and after, when the value is taken.
  QStringList changes;
  QString text;
  if (value.kind == SourceValue::Kind::Date) {
    return c.error(QStringLiteral("是日期单元格，该栏不是日期栏；请把该列设为文本格式后重新输入"));
  } else if (value.kind == SourceValue::Kind::Number) {
    if (std::fabs(value.number) >= 1e15) {
      return c.error(QStringLiteral(
          "是数字单元格：数字单元格最多只能保存15位数字，其余的位数已经丢失；请把该列设为文本格式"
          "后重新输入"));
    }
    const std::optional<QString> digits = IntegerCellDigits(value.number);
    text = digits ? *digits : fractionText(value.number);
  } else {
    text = value.text;
    // Trimming the ends says nothing; a blank inside that was another kind of blank does.
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b].isSpace() || text[b].unicode() <= 32)) ++b;
    while (e > b && (text[e - 1].isSpace() || text[e - 1].unicode() <= 32)) --e;
    const QString trimmed = text.mid(b, e - b);
    text = NormaliseBlanks(text);
    if (text != trimmed)
      changes << QStringLiteral("特殊空白字符（不间断空格、全角空格、制表符等）已换成普通空格");
  }
  if (text.isEmpty()) return nullValue();
  std::optional<GbkString> gbk = gbkOf(text);
  if (!gbk) return c.error(NonGbkMessage(FirstNonGbkCharacter(text).value_or(text)));
  GbkString bytes = std::move(*gbk);
  bool digitsOnly = true;
  if (rule.digits && isExponentNotation(bytes)) {
    return c.error(QStringLiteral(
        "是科学计数法表示的数字，原来的位数已经丢失；请在Excel中把该列设为文本格式，重新输入后再"
        "导出"));
  }

  switch (rule.rule) {
    case Rule::Name: {
      const GbkString normalised = NormaliseName(bytes, kind_);
      if (normalised != bytes) {
        changes << QStringLiteral("姓名的分隔符已统一");
        bytes = normalised;
      }
      break;
    }
    case Rule::Account: {
      const GbkString cleaned = CleanAccount(bytes);
      if (cleaned != bytes) {
        changes << QStringLiteral("空格、横线、斜杠已去掉");
        bytes = cleaned;
      }
      digitsOnly = IsAllDigits(bytes);
      break;
    }
    case Rule::Code:
    case Rule::Gender:
    case Rule::Occupation: {
      const CodeSet& set = rules_->codes[size_t(rule.codeSet)];
      // Without its table a code cannot be judged; it is taken as written.
      if (!set.present) break;
      bool mismatch = false;
      if (const std::optional<GbkString> code = codeOf(set, text, &mismatch)) {
        bytes = *code;
      } else if (mismatch) {
        return c.error(QStringLiteral("的代码与名称不一致"));
      } else if (rule.rule == Rule::Occupation &&
                 set.categories.contains(UpperAscii(TrimText(bytes)))) {
        return c.error(QStringLiteral("是职业大类，请填写该大类下的具体职业"));
      } else {
        return c.error(QStringLiteral("不是%1的代码或名称").arg(c.column()));
      }
      // The clerk wrote the code or what the grid shows for it: nothing to tell.
      changes.clear();
      break;
    }
    case Rule::Text:
    case Rule::Amount:
    case Rule::Date:
    case Rule::Integer:
      break;
  }

  if (bytes.size() > def.size) {
    return c.error(QStringLiteral("长度为%1字节，超过该栏的%2字节（一个汉字占2字节），不能截断")
                       .arg(bytes.size())
                       .arg(def.size));
  }
  if (!changes.isEmpty()) {
    const QString after = FromGbk(bytes);
    c.warn(after, changes.join(QStringLiteral("；")) + QStringLiteral("，改为 \"%1\"").arg(after));
  }
  if (bytes.isEmpty()) return nullValue();
  if (!digitsOnly) c.warn(QString(), QStringLiteral("含有非数字字符，请核对账号"));
  return stored(bytes);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Eight digits (as the caller found) of a real calendar date of the years 1 to 9999, as
// ReadDateText reads them.
bool isDateDigits(QByteArrayView text) {
  if (text.size() != 8) return false;
  const auto number = [&](qsizetype from, qsizetype count) {
    int v = 0;
    for (qsizetype k = from; k < from + count; ++k) v = v * 10 + (text[k] - '0');
    return v;
  };
  return QDate(number(0, 4), number(4, 2), number(6, 2)).isValid() && number(0, 4) >= 1;
}

constexpr qsizetype kPlainCodeBytes = 64;

}  // namespace

std::optional<ImportValueRules::PlainValue> ImportValueRules::ConvertPlain(
    int field, QByteArrayView value) const {
  if (field < 0 || size_t(field) >= rules_->fields.size()) return std::nullopt;
  const FieldRules::Field& rule = rules_->fields[size_t(field)];
  // Of printable ASCII and plain characters only the blank is a blank: trimming the blanks is
  // all that NormaliseBlanks does to such a value, and it says nothing.
  qsizetype b = 0, e = value.size();
  while (b < e && value[b] == ' ') ++b;
  while (e > b && value[e - 1] == ' ') --e;
  const QByteArrayView text = value.sliced(b, e - b);
  if (text.isEmpty()) return std::nullopt;
  // What the rules ask of the bytes, in one pass.
  bool ascii = true, digits = true, exponent = false;
  for (const char c : text) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    digits = digits && isDigit(c);
    exponent = exponent || c == 'E' || c == 'e';  // a trail byte may read so: it only costs a turn
  }
  PlainValue plain{text, Currency()};

  switch (rule.rule) {
    case Rule::Amount: {
      // Full-width digits and currency signs are left to Convert, and so is every finding:
      // no amount, a negative or zero payment, a rounding.
      if (!ascii) return std::nullopt;
      const AmountReading reading = ReadPlainAmountText(text);
      if (!reading.ok || reading.rounded) return std::nullopt;
      if ((kind_ == 0 || kind_ == 1) && reading.amount <= Currency()) return std::nullopt;
      plain.text = {};
      plain.amount = reading.amount;
      return plain;
    }
    case Rule::Date:
      // "0" and "00000000" are no date; eight digits of a real day stay as they are.
      if (text == "0" || text == "00000000") {
        plain.text = QByteArrayView("0");
        return plain;
      }
      if (!digits || !isDateDigits(text)) return std::nullopt;
      return plain;
    case Rule::Integer:
      return std::nullopt;
    case Rule::Name:
      if (NameNeedsNormalising(text, kind_)) return std::nullopt;
      break;
    case Rule::Account:
      // An account of digits needs no cleaning and no word; any other is Convert's.
      if (!digits) return std::nullopt;
      break;
    case Rule::Code:
    case Rule::Gender:
    case Rule::Occupation: {
      const CodeSet& set = rules_->codes[size_t(rule.codeSet)];
      if (!set.present) break;  // without its table a code is taken as written
      // The code in any letter case; names and items are left to Convert.
      if (text.size() > kPlainCodeBytes) return std::nullopt;
      char upper[kPlainCodeBytes];
      for (qsizetype k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (IsGbkLeadByte(static_cast<unsigned char>(c)) && k + 1 < text.size()) {
          upper[k] = c;
          upper[k + 1] = text[k + 1];  // a trail byte is never folded
          ++k;
        } else {
          upper[k] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
        }
      }
      const auto it = set.byUpperCode.find(QByteArray::fromRawData(upper, text.size()));
      if (it == set.byUpperCode.end()) return std::nullopt;
      plain.text = QByteArrayView(*it);
      break;
    }
    case Rule::Text:
      break;
  }
  // The digits of an account, identity or mobile number in exponent notation are lost.
  if (rule.digits && exponent) return std::nullopt;
  if (plain.text.size() > rule.size) return std::nullopt;
  return plain;
}

bool ImportValueRules::CheckRecord(RecordTable& table, PlaceRef placeOfRow,
                                   ImportReport& report) const {
  if (!HasRecordChecks()) return true;
  const SourcePlace rowPlace = placeOfRow();
  const FieldRules& r = *rules_;
  auto text = [&table](int field) { return field >= 0 ? table.AsText(field) : QByteArray(); };
  auto placeOf = [&](int field) {
    SourcePlace p = rowPlace;
    if (p.column.isEmpty() && field >= 0) {
      p.column = table.Field(field).title;
      while (p.column.endsWith(u'*')) p.column.chop(1);
    }
    return p;
  };
  bool ok = true;

  // The province of an address in China is held as its code, like the other code fields.
  if (r.province >= 0 && r.provinces.present &&
      UpperAscii(TrimText(text(r.addressCountry))) == "CHN") {
    const QString province = FromGbk(TrimText(text(r.province)));
    if (!province.isEmpty()) {
      bool mismatch = false;
      if (const std::optional<GbkString> code = codeOf(r.provinces, province, &mismatch)) {
        table.SetAsText(r.province, *code);
      } else {
        const SourcePlace p = placeOf(r.province);
        const QString column = columnOf(p, table.Field(r.province));
        report.AddError(
            p, province,
            quoted(column, province) +
                (mismatch ? QStringLiteral(" 的代码与名称不一致")
                          : QStringLiteral(" 不是省级行政区的代码或名称（地址：国家为中国）")));
        ok = false;
      }
    }
  }

  const QByteArray type = UpperAscii(TrimText(text(r.type)));
  if (r.number < 0 || UpperAscii(TrimText(text(r.country))) != "CHN" ||
      (type != "P01" && type != "P03"))
    return ok;

  const SourcePlace numberPlace = placeOf(r.number);
  const QString column = columnOf(numberPlace, table.Field(r.number));
  QByteArray number = TrimText(text(r.number));
  if (number.contains('x')) {
    const QByteArray upper = UpperAscii(number);
    report.AddWarning(
        numberPlace, QString::fromLatin1(number), QString::fromLatin1(upper),
        quoted(column, QString::fromLatin1(number)) + QStringLiteral(" 中的小写x已改为大写X"));
    table.SetAsText(r.number, upper);
    number = upper;
  }
  if (const std::optional<QString> warning =
          IdentityWarning(rowPlace.row, text(r.country), text(r.type), number, text(r.gender))) {
    report.AddWarning(numberPlace, QString::fromLatin1(number), QString(), *warning);
  }
  const QString shown = FromGbk(number);
  QString problem;
  if (number.size() == 18) {
    problem = IdCardProblemText(CheckIdCard18(shown, Today()));
  } else if (number.size() == 15) {
    bool digits = true;
    for (char ch : number) digits = digits && ch >= '0' && ch <= '9';
    if (!digits) {
      problem = QStringLiteral("15位身份证号码应全为数字，请核对。");
    } else {
      const QDate birth(1900 + number.mid(6, 2).toInt(), number.mid(8, 2).toInt(),
                        number.mid(10, 2).toInt());
      if (!birth.isValid()) problem = IdCardProblemText(IdCardProblem::BirthDate);
    }
  }
  if (!problem.isEmpty())
    report.AddWarning(numberPlace, shown, QString(),
                      quoted(column, shown) + QStringLiteral(" ") + problem);
  return ok;
}

}  // namespace ordal
