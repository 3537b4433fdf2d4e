/*
 * Reads XML data files of several kinds into record tables, guided by rules that say which
 * elements are items, which children fill which fields and which total takes the amount.
 * ItemWalker runs a document against the rules and hands each finished item to a callback. DoRead
 * walks the file twice, first to check and count, then to convert and store. An ordinary open
 * replaces the earlier records and the header after the second walk has succeeded; an import of
 * return items adds to the primary table and leaves both alone.
 */
#include "datafiles/xml_format.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "datafiles/port_format.h"
#include "datafiles/return_import.h"
#include "datafiles/standard_format.h"
#include "datafiles/xml_file_stream.h"
#include "feedback/import_report.h"
#include "feedback/progress.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

const QString kNotLegalFile = QStringLiteral("该文件不是合法文件，或文件损坏");

// Names of the older format never go through the batch kind's middle-dot rule.
constexpr int kNameKind = kPayrollData;

// How a value of an item reaches its field.
enum class ValueRole { Text, Name, Account, Amount };

// Element names are matched exactly. The field is looked up by name in the target table, and a
// field the table lacks is passed over. absentValue applies only to a missing element; one that is
// present but empty stays empty.
struct FieldRule {
  const char* element;
  const char* field;
  ValueRole role;
  const char* absentValue = nullptr;  // optional element: the value when it is missing
};

// Which total an item's amount goes to.
enum class TotalRole { None, Amount, Transacted };

// One kind of item: where it stands in the document and where it goes.
struct ItemRule {
  const char* container;  // nullptr: a direct child of the root
  const char* item;
  bool toSecondary;
  TotalRole total;
  std::vector<FieldRule> fields;
  bool failedImport = false;  // import of a failed item: original amount before amount
};

// A value without the XML white space around it: an indented document must not put line
// breaks into names, accounts or the lines of a file's header.
QString trimmedValue(const QString& text) {
  // Just the four XML white space characters. QString::trimmed would also strip others, such as
  // the full-width space U+3000, which may belong to the value.
  auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  qsizetype b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.mid(b, e - b);
}

constexpr qsizetype kMaxParserMessage = 200;

QString notDataFile(const QString& what) {
  return what + QStringLiteral(", 不是本系统的数据文件.");
}

// The values of an element's children that a rule asks for, by name; the first of a name
// counts.
class Children {
 public:
  void Add(const QString& name, const QString& text) {
    if (!values_.contains(name)) values_.insert(name, text);
  }
  // Null means the element was absent, which differs from an empty value. The pointer holds only
  // until the next Add or Clear.
  const QString* Find(const QString& name) const {
    const auto it = values_.constFind(name);
    return it == values_.constEnd() ? nullptr : &it.value();
  }
  void Clear() { values_.clear(); }

 private:
  QHash<QString, QString> values_;
};

// Walks a document: checks its root, hands every item of the rules to a callback (which may
// stop the walk by returning false) and collects the root's value children that the header
// asks for. A malformed document, or one beyond the limits, throws the message.
class ItemWalker {
 public:
  using ItemFn = std::function<bool(int rule, const Children& values)>;

  // Stream, limits and rules are kept by reference and must outlive the walker. Rule indices
  // passed to the callback refer to this same vector, so it must not change between walks.
  ItemWalker(XmlFileStream& stream, const XmlLimits& limits, const QString& root,
             const std::vector<ItemRule>& rules, QSet<QString> headerNames)
      : stream_(stream),
        limits_(limits),
        root_(root),
        rules_(rules),
        headerNames_(std::move(headerNames)) {
    for (const ItemRule& rule : rules_) {
      QSet<QString> names;
      for (const FieldRule& f : rule.fields) names.insert(QLatin1String(f.element));
      // The import rules give this element no field, so without this line its value would not be
      // collected for the amount still owed.
      if (rule.failedImport) names.insert(QStringLiteral("ZCPRAMT"));
      valueNames_.push_back(std::move(names));
    }
  }

  // False when the callback stopped the walk.
  bool Walk(const ItemFn& onItem) {
    // A new reader and a rewound stream for every walk let the same walker go over the file more
    // than once.
    QXmlStreamReader reader;
    stream_.Start(reader);
    header_.Clear();
    std::vector<bool> containerSeen(rules_.size(), false);
    std::vector<int> children;  // per open element: its children counted against the limit
    int64_t elements = 0;
    int depth = 0;
    int containerRule = -1;  // the rule whose container is open
    int itemRule = -1;       // the rule whose item is open
    int itemDepth = 0;
    Children values;
    QString valueName;  // the value element being read (one level below its owner)
    QString valueText;
    int valueDepth = 0;
    bool rootSeen = false;
    bool rootEnded = false;  // what follows must still be checked: comments only
    for (;;) {
      const QXmlStreamReader::TokenType token = reader.readNext();
      if (token == QXmlStreamReader::Invalid) {
        // Running out of pushed data shows as a premature end. Feeding more lets the parser resume
        // where it stopped; if Feed has nothing left, the error stands and is judged after the
        // loop.
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && stream_.Feed(reader))
          continue;
        break;
      }
      if (token == QXmlStreamReader::EndDocument) rootEnded = true;
      if (token == QXmlStreamReader::DTD) throw OrdalError(kNotLegalFile);
      if (token == QXmlStreamReader::StartElement) {
        // The root has depth 1, its children depth 2, and items inside a container depth 3.
        ++depth;
        if (depth > limits_.depth)
          throw OrdalError(notDataFile(QStringLiteral("XML文件第%1行: 元素嵌套超过%2层")
                                           .arg(reader.lineNumber())
                                           .arg(limits_.depth)));
        if (++elements > limits_.elements)
          throw OrdalError(
              notDataFile(QStringLiteral("XML文件的元素超过%1个").arg(limits_.elements)));
        const QStringView name = reader.name();
        bool counted = true;  // records and the containers that hold them are not
        if (depth == 1) {
          if (name != root_) throw OrdalError(kNotLegalFile);
          rootSeen = true;
        } else if (itemRule >= 0) {
          // Only direct children of the item are taken; deeper elements of the same name are
          // passed over.
          if (depth == itemDepth + 1 && valueNames_[size_t(itemRule)].contains(name.toString()))
            startValue(name, depth, valueName, valueText, valueDepth);
        } else if (depth == 2) {
          // Items standing directly below the root are tried before containers and header values,
          // so an item name wins if the same name serves twice.
          const int item = ruleOfItem(name, false);
          if (item >= 0) {
            itemRule = item;
            itemDepth = depth;
            values.Clear();
            counted = false;
          } else {
            const int container = ruleOfContainer(name);
            if (container >= 0 && !containerSeen[size_t(container)]) {
              // Only the first container of a name holds records.
              for (size_t i = 0; i < rules_.size(); ++i)
                if (rules_[i].container && name == QLatin1String(rules_[i].container))
                  containerSeen[i] = true;
              // Reached only for the first container of a name. For a repeated one containerRule
              // stays -1, so its items are not recognised and count against the child limit like
              // unknown elements.
              containerRule = container;
              counted = false;
            } else if (headerNames_.contains(name.toString())) {
              startValue(name, depth, valueName, valueText, valueDepth);
            }
          }
        } else if (depth == 3 && containerRule >= 0) {
          // The container's name, not the rule index, selects the item, so several rules could
          // share one container.
          const int item = ruleOfItem(name, true, rules_[size_t(containerRule)].container);
          if (item >= 0) {
            itemRule = item;
            itemDepth = depth;
            values.Clear();
            counted = false;
          }
        }
        // children holds one counter per open ancestor here, so depth - 2 is the parent: an
        // element at depth 2 raises children[0], the root's counter. Uncounted records are still
        // bounded by the limit on elements.
        if (depth > 1 && counted && ++children[size_t(depth - 2)] > limits_.children)
          throw OrdalError(notDataFile(QStringLiteral("XML文件第%1行: 一个元素的子元素超过%2个")
                                           .arg(reader.lineNumber())
                                           .arg(limits_.children)));
        // The new element's own counter, removed at its end tag, keeps the vector as long as the
        // depth.
        children.push_back(0);
      } else if (token == QXmlStreamReader::EndElement) {
        // valueDepth is 0 while no value is open, which cannot equal the depth at an end tag.
        if (valueDepth == depth) {
          if (itemRule >= 0)
            values.Add(valueName, trimmedValue(valueText));
          else
            header_.Add(valueName, trimmedValue(valueText));
          valueDepth = 0;
        } else if (itemRule >= 0 && depth == itemDepth) {
          const int rule = itemRule;
          // Cleared before the callback so that the next element is judged as a sibling of the
          // item, not as a child.
          itemRule = -1;
          if (!onItem(rule, values)) return false;
        } else if (depth == 2 && containerRule >= 0) {
          containerRule = -1;
        }
        children.pop_back();
        --depth;
      } else if (token == QXmlStreamReader::Characters) {
        // Text of elements nested in a value is left out: "<A>12<B>x</B>3</A>" gives "123", since
        // "x" arrives one level deeper.
        if (valueDepth == depth) {
          // The parser may deliver one value in several parts, so the limit is checked on the sum
          // before appending. White space around the value counts, as trimming comes later.
          if (valueText.size() + reader.text().size() > limits_.valueChars)
            throw OrdalError(notDataFile(QStringLiteral("XML文件第%1行: 元素 <%2> 的值超过%3个字符")
                                             .arg(reader.lineNumber())
                                             .arg(ShortValue(valueName))
                                             .arg(limits_.valueChars)));
          valueText += reader.text();
        }
      }
    }
    // The parser asks for more after the root's end until the file says there is none.
    const bool complete =
        rootEnded && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    if (reader.hasError() && !complete) {
      // Copied first, because the message is shortened and then extended with the position where
      // the parser stopped.
      QString message = reader.errorString();
      // The parser's messages may quote a name of any length.
      if (message.size() > kMaxParserMessage)
        message = message.left(kMaxParserMessage) + QChar(0x2026);
      throw OrdalError(message.isEmpty() ? UnknownErrorText()
                                         : QStringLiteral("%1 (第%2行, 第%3列)")
                                               .arg(message)
                                               .arg(reader.lineNumber())
                                               .arg(reader.columnNumber()));
    }
    if (!rootSeen) throw OrdalError(kNotLegalFile);
    return true;
  }

  // The root's value children of the last walk.
  const Children& Header() const { return header_; }

 private:
  // Text left from the previous value is dropped here, not when that value ends.
  static void startValue(QStringView name, int depth, QString& valueName, QString& valueText,
                         int& valueDepth) {
    valueName = name.toString();
    valueText.clear();
    valueDepth = depth;
  }

  // Returns the first matching rule, or -1. Outside a container only rules without one are
  // considered; inside, the rule must also name the open container.
  int ruleOfItem(QStringView name, bool inContainer, const char* container = nullptr) const {
    for (size_t i = 0; i < rules_.size(); ++i) {
      const ItemRule& r = rules_[i];
      if (inContainer != (r.container != nullptr)) continue;
      if (inContainer && qstrcmp(r.container, container) != 0) continue;
      if (name == QLatin1String(r.item)) return static_cast<int>(i);
    }
    return -1;
  }

  // The index stands for the container's name only; which rule an item follows is decided later by
  // ruleOfItem.
  int ruleOfContainer(QStringView name) const {
    for (size_t i = 0; i < rules_.size(); ++i)
      if (rules_[i].container && name == QLatin1String(rules_[i].container))
        return static_cast<int>(i);
    return -1;
  }

  // Shared with the caller, but a walk moves its position, so two walks over one stream cannot
  // overlap.
  XmlFileStream& stream_;
  const XmlLimits& limits_;
  QString root_;
  const std::vector<ItemRule>& rules_;
  QSet<QString> headerNames_;
  std::vector<QSet<QString>> valueNames_;  // per rule: the values its fields take
  // Emptied when a walk begins, so it must be read after the walk whose header is wanted.
  Children header_;
};

// The root name is what tells the kinds apart in a file. Null for an unknown kind makes DoRead
// fail before the file is opened.
const char* rootOf(int kind) {
  switch (kind) {
    case kPayrollData:
      return "DaiFaLaiPanData";
    case kWithholdingData:
      return "DaiKouLaiPanData";
    case kPayrollReturn:
      return "DFDKHuiPanData";
    case kBatchData:
      return "BatchLaiPanData";
    case kBatchReturn:
      return "BatchHuiPanData";
    default:
      return nullptr;
  }
}

// Both data kinds share one layout and differ only in their root element.
std::vector<ItemRule> openRules(int kind) {
  using R = ValueRole;
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      return {{nullptr,
               "ItemLaipan",
               false,
               TotalRole::Amount,
               {{"XEACNBR", "xEacNbr", R::Account},
                {"XEACNAM", "xEacNam", R::Name},
                {"XTRXAMT", "xTrxAmt", R::Amount},
                {"XCPRACT", "xCprAct", R::Text},
                {"XTRXTXT", "xTrxTxt", R::Text},
                {"XEACBNK", "xEacBnk", R::Text},
                {"XEACCTY", "xEacCty", R::Text}}}};
    case kPayrollReturn:
      // Successful items go to the primary table and failed ones to the secondary. Account and
      // name have the Text role here, so a return is shown as written, without name normalising or
      // a digit check.
      return {{"SuccessItems",
               "SuccessItem",
               false,
               TotalRole::Amount,
               {{"ZEACNBR", "zEacNbr", R::Text},
                {"ZEACNAM", "zEacNam", R::Text},
                {"ZTRXAMT", "zTrxAmt", R::Amount},
                {"ZCPRACT", "zCprAct", R::Text},
                {"ZTRXTXT", "zTrxTxt", R::Text, ""},
                {"ZEACBNK", "zEacBnk", R::Text, ""},
                {"ZEACCTY", "zEacCty", R::Text, ""}}},
              {"FailedItems",
               "FailedItem",
               true,
               TotalRole::Transacted,
               {{"ZEACNBR", "zEacNbr", R::Text},
                {"ZEACNAM", "zEacNam", R::Text},
                {"ZTRXAMT", "zTrxAmt", R::Amount},
                {"ZCPRAMT", "zCprAmt", R::Amount, "0"},
                {"ZCPRACT", "zCprAct", R::Text},
                {"ZERRTXT", "zErrTxt", R::Text},
                {"ZTRXTXT", "zTrxTxt", R::Text, ""},
                {"ZEACBNK", "zEacBnk", R::Text, ""},
                {"ZEACCTY", "zEacCty", R::Text, ""}}}};
    case kBatchData:
      return {{nullptr,
               "KHLaiPanItems",
               false,
               TotalRole::Amount,
               {{"XCNRCOD", "XCNRCOD", R::Text},
                {"XCTFTYP", "XCTFTYP", R::Text},
                {"XCTFIDC", "XCTFIDC", R::Text},
                {"XCLTNAM", "XCLTNAM", R::Name},
                {"XCLTGND", "XCLTGND", R::Text},
                {"XCLTEML", "XCLTEML", R::Text},
                {"XTRXAMT", "XTRXAMT", R::Amount}}}};
    case kBatchReturn:
      // These items carry no amount, hence no total.
      return {{"KHSuccessItems",
               "KHSuccessItem",
               false,
               TotalRole::None,
               {{"ZCLTNAM", "zCltNam", R::Text},
                {"ZCTFIDC", "zCtfIdc", R::Text},
                {"ZEACNBR", "zEacNbr", R::Text},
                {"ZPSBNBR", "zPsbNbr", R::Text}}},
              {"KHFailedItems",
               "KHFailedItem",
               true,
               TotalRole::None,
               {{"ZCLTNAM", "zCltNam", R::Text},
                {"ZCTFIDC", "zCtfIdc", R::Text},
                {"ZEACNBR", "zEacNbr", R::Text},
                {"ZPSBNBR", "zPsbNbr", R::Text},
                {"ZERRTXT", "zErrTxt", R::Text}}}};
    default:
      return {};
  }
}

// Import mode: return items become data records of the payroll or withholding layout.
std::vector<ItemRule> importRules(int kind, int32_t returnPart) {
  using R = ValueRole;
  std::vector<ItemRule> rules;
  if (kind == kPayrollReturn) {
    // Both parts share these fields and the primary table, so successes and failures end up in one
    // list in the order of the file.
    const std::vector<FieldRule> fields = {
        {"ZEACNBR", "xEacNbr", R::Account},  {"ZEACNAM", "xEacNam", R::Name},
        {"ZTRXAMT", "xTrxAmt", R::Amount},   {"ZCPRACT", "xCprAct", R::Text},
        {"ZTRXTXT", "xTrxTxt", R::Text, ""}, {"ZEACBNK", "xEacBnk", R::Text, ""},
        {"ZEACCTY", "xEacCty", R::Text, ""}};
    if (returnPart == 0 || returnPart == 2)
      rules.push_back({"SuccessItems", "SuccessItem", false, TotalRole::Amount, fields});
    if (returnPart == 1 || returnPart == 2)
      rules.push_back({"FailedItems", "FailedItem", false, TotalRole::Amount, fields, true});
  } else if (kind == kBatchReturn) {
    // Only the opened accounts are worth paying into; the amount stays empty.
    rules.push_back({"KHSuccessItems",
                     "KHSuccessItem",
                     false,
                     TotalRole::None,
                     {{"ZEACNBR", "xEacNbr", R::Account}, {"ZCLTNAM", "xEacNam", R::Name}}});
  }
  return rules;
}

// Names in the error texts of a record's value.
QString recordContext(int record, const char* element) {
  // The record number counts per table, so it is the position among the successes or among the
  // failures, not in the whole file.
  return QStringLiteral("第%1条记录 %2: ").arg(record).arg(QLatin1String(element));
}

// The conversions' messages quote a value cut to a readable length: a file may hold a value
// of thousands of characters.
GbkString gbkOf(const QString& text, const QString& context) {
  // Throws instead of putting a substitute for a character that GBK lacks, so a name is not
  // altered silently.
  std::optional<GbkString> gbk = TryToGbk(text);
  if (!gbk)
    throw ConversionError(context + QStringLiteral("文本中有GBK不能表示的字符: ") +
                          ShortValue(text));
  return *gbk;
}

// A decimal number as the files write it.
Currency currencyOf(const QString& trimmed) {
  const std::optional<Currency> value = Currency::TryParse(trimmed.toUtf8());
  if (!value) throw ConversionError(QStringLiteral("“%1”不是有效的金额.").arg(ShortValue(trimmed)));
  return *value;
}

// Rounded to two decimals once, from the decimal as written: a currency value keeps four
// and would round 2.34499999 to 2.3450 first, then to 2.35.
std::optional<Currency> amountOf(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // This call rejects text that is no number by throwing; its value serves only if the direct
  // reading below does not succeed.
  const Currency value = currencyOf(t);
  const AmountReading once = ReadAmountText(t);
  return once.ok ? once.amount : RoundAmount(value);
}

// A table an open fills, with the records it held before. They go only once the whole file
// has been read, so that a failed or cancelled open leaves the table as it was.
struct TableFill {
  // Stays null for a table that this open does not fill, and dropEarlierRecords then does nothing.
  RecordTable* table = nullptr;
  int earlierCount = 0;
};

// Removes the records a table held before a successful open: they are the first ones stored.
void dropEarlierRecords(const TableFill& fill) {
  if (!fill.table || fill.earlierCount <= 0) return;
  ControlsDisabledScope scope(fill.table);
  // With an index active the first records would be the first in sort order, and new records could
  // be deleted in place of earlier ones. The index is set again afterwards.
  const std::optional<IndexDef> index = fill.table->CurrentIndex();
  if (index) fill.table->ClearIndex();
  fill.table->First();
  // Counts on Delete leaving the cursor on the following record. The test for an empty table ends
  // the loop early if fewer records remain than were counted.
  for (int i = 0; i < fill.earlierCount && !fill.table->IsEmpty(); ++i) fill.table->Delete();
  if (index) fill.table->SetIndex(*index);
  fill.table->First();
}

// Writes the number back in plain form, so "0012" becomes "12". Blank text gives an empty value; a
// number too large for 64 bits throws like any other invalid text.
QByteArray integerText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  bool ok = false;
  const qlonglong value = t.toLongLong(&ok);
  if (!ok) throw ConversionError(QStringLiteral("“%1”不是有效的整数.").arg(ShortValue(t)));
  return QByteArray::number(value);
}

// Unlike the amounts of records, a header amount is not rounded to two decimals.
QByteArray amountText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  return currencyOf(t).ToText();
}

QByteArray dateText(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  std::optional<QByteArray> serial = DateSerialText(text);
  if (!serial) throw ConversionError(QStringLiteral("“%1”不是有效的日期.").arg(ShortValue(text)));
  return *serial;
}

enum class HeaderForm { Text, Amount, Integer, Date };

// element is the name in the document, name the key before "=" in the header line.
struct HeaderRule {
  const char* element;
  const char* name;
  HeaderForm form;
};

// Batch data has no case here and so gets an empty header. The order of the rules is the order of
// the header lines.
std::vector<HeaderRule> headerRules(int kind) {
  using H = HeaderForm;
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      return {{"XCNVNBR", "CnvNbr", H::Text},     {"CNVNAM", "CnvNam", H::Text},
              {"XCCYNBR", "CcyNbr", H::Text},     {"XYEAR", "Year", H::Text},
              {"XMONTH", "Month", H::Text},       {"XPAYRMK", "PayRmk", H::Text},
              {"XTTLAMT", "TtlAmt", H::Amount},   {"XTTLCNT", "TtlCnt", H::Integer},
              {"TIMESTAMP", "TimeStamp", H::Text}};
    case kPayrollReturn:
      return {{"ZCNVNBR", "CnvNbr", H::Text},
              {"ZCCYNBR", "CcyNbr", H::Text},
              {"ZDATE", "Date", H::Text},
              {"ZPAYRMK", "PayRmk", H::Text}};
    case kBatchReturn:
      return {{"ZCNVNBR", "CnvNbr", H::Text},
              {"ZBTHNBR", "BthNbr", H::Text},
              {"ZOPNBRN", "OpnBrn", H::Text},
              {"ZOPNDAT", "OpnDat", H::Date}};
    default:
      return {};
  }
}

HeaderValues headerOf(int kind, const Children& values) {
  HeaderValues header;
  for (const HeaderRule& rule : headerRules(kind)) {
    // A missing element still gets its line with an empty value, such as "Year=", so the header
    // has the same lines for every file of a kind.
    const QString* found = values.Find(QLatin1String(rule.element));
    const QString text = found ? *found : QString();
    QByteArray value;
    switch (rule.form) {
      case HeaderForm::Text:
        value = gbkOf(text, QLatin1String(rule.element) + QStringLiteral(": "));
        break;
      case HeaderForm::Amount:
        value = amountText(text);
        break;
      case HeaderForm::Integer:
        value = integerText(text);
        break;
      case HeaderForm::Date:
        value = dateText(text);
        break;
    }
    header.AddLine(QByteArray(rule.name) + '=' + value);
  }
  return header;
}

}  // namespace

// Gives the date as days since 1899-12-30 with the time as a decimal fraction: "2024-01-01 06:00"
// becomes "45292.25". Text that is no valid date or time gives nullopt.
std::optional<QByteArray> DateSerialText(const QString& text) {
  // The back reference demands the same separator twice, so "2024-01/05" fails while "20240105"
  // passes. A time needs at least hours and minutes.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^\s*(\d{4})(?:([-/])(\d{1,2})\2(\d{1,2})|(\d{2})(\d{2}))(?:[ T]+(\d{1,2}):(\d{1,2}))"
      R"((?::(\d{1,2})(?:\.(\d+))?)?)?\s*$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int year = m.captured(1).toInt();
  // The two date forms fill different groups; a captured separator tells that month and day are in
  // 3 and 4, not in 5 and 6.
  const bool separated = m.capturedLength(2) > 0;
  const int month = (separated ? m.captured(3) : m.captured(5)).toInt();
  const int day = (separated ? m.captured(4) : m.captured(6)).toInt();
  // The pattern checks only digits; QDate rejects days that do not exist, such as 2023-02-29.
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  int64_t msecs = 0;
  if (m.capturedLength(7) > 0) {
    const int hour = m.captured(7).toInt();
    const int minute = m.captured(8).toInt();
    const int second = m.capturedLength(9) > 0 ? m.captured(9).toInt() : 0;
    // Pads or cuts to three digits: ".5" means 500 milliseconds and ".1239" means 123.
    const int msec =
        m.capturedLength(10) > 0 ? m.captured(10).left(3).leftJustified(3, u'0').toInt() : 0;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    msecs = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec;
  }
  const int64_t days = QDate(1899, 12, 30).daysTo(date);
  // Dates before the epoch keep the time as a positive fraction away from zero.
  QByteArray result = QByteArray::number(qlonglong(days < 0 ? -days : days));
  // For 1899-12-29 06:00 the day count is -1 and the result "-1.25", not the arithmetic -0.75.
  if (days < 0) result.prepend('-');
  if (msecs > 0) {
    constexpr int64_t kDigits = 10000000000;  // ten decimals
    constexpr int64_t kDay = 86400000;
    // Adding half a day's milliseconds rounds to nearest. The product stays below 8.64e17 and fits
    // 64 bits, and even the last millisecond of a day stays below 1, so nothing carries into the
    // days.
    const int64_t fraction = (msecs * kDigits + kDay / 2) / kDay;
    // Leading zeros matter: one millisecond gives 116, written as 0000000116. Noon gives
    // 5000000000, which the loop below shortens to 5.
    QByteArray digits = QByteArray::number(qlonglong(fraction)).rightJustified(10, '0');
    while (digits.endsWith('0')) digits.chop(1);
    if (!digits.isEmpty()) result += '.' + digits;
  }
  return result;
}

// ReturnAsData has an effect on the rules only for the two return kinds; other kinds open as usual
// even when it is set.
bool XmlFormat::importMode() const {
  return ReturnAsData && (FileKind == kPayrollReturn || FileKind == kBatchReturn);
}

// Makes DoRead normalise names when return items are taken as data, whatever the base class
// answers for the kind.
bool XmlFormat::HasNameField() const { return FileFormat::HasNameField() || ReturnAsData; }

// Likewise turns on the digit check for accounts, which only fields with the Account role go
// through.
bool XmlFormat::ChecksAccounts() const { return FileFormat::ChecksAccounts() || ReturnAsData; }

bool XmlFormat::DoWrite() {
  Fail(QStringLiteral("不能写入XML格式的文件."));
  return false;
}

// Returns false after Fail or with Status set to cancelled. Faults in the content of the file,
// such as malformed XML or an invalid amount, come out as exceptions from the walks and
// conversions.
bool XmlFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从XML文件读取"));
  const bool importing = importMode();
  std::array<TableFill, 2> fills;
  const char* root = rootOf(FileKind);
  if (!root) {
    Fail(QStringLiteral("文件类型未知."));
    return false;
  }
  if (!QFileInfo::exists(FileName)) {
    Fail(QStringLiteral("文件 \"%1\" 不存在.").arg(FileName));
    return false;
  }
  XmlFileStream stream(FileName, Limits);

  const std::vector<ItemRule> rules =
      importing ? importRules(FileKind, ReturnPart) : openRules(FileKind);
  // The index is toSecondary. An import has no second table, and items whose rule leads to a null
  // table are neither counted nor stored.
  RecordTable* const tables[2] = {PrimaryTable, importing ? nullptr : SecondaryTable};
  auto tableOf = [&](const ItemRule& rule) { return tables[rule.toSecondary ? 1 : 0]; };

  // Left empty for an import, so the walker passes header elements over and the current header
  // survives.
  QSet<QString> headerNames;
  if (!importing)
    for (const HeaderRule& h : headerRules(FileKind)) headerNames.insert(QLatin1String(h.element));

  // The first walk checks the whole document and counts the records before any is stored.
  ItemWalker walker(stream, Limits, QLatin1String(root), rules, std::move(headerNames));
  std::array<int, 2> counts = {0, 0};
  // This callback does not stop the walk, so its result needs no check. Limits and malformed
  // markup throw here, before a record is appended; values are converted only in the second walk.
  walker.Walk([&](int rule, const Children&) {
    if (tableOf(rules[size_t(rule)])) ++counts[rules[size_t(rule)].toSecondary ? 1 : 0];
    return true;
  });
  const int total = counts[0] + counts[1];
  RecordTotal = total;
  ProgressDlg->SetTotal(total);
  for (int t = 0; t < 2; ++t)
    if (tables[t]) tables[t]->Reserve(counts[size_t(t)]);

  if (!importing) {
    for (int t = 0; t < 2; ++t) {
      // A table that no rule of this kind fills keeps its records.
      const bool filled = std::any_of(rules.begin(), rules.end(),
                                      [&](const ItemRule& r) { return r.toSecondary == (t == 1); });
      // The count must be taken before the first Append, since it marks where the earlier records
      // end.
      if (filled && tables[t]) fills[t] = {tables[t], tables[t]->RecordCount()};
    }
  }

  AmountTotal = Currency();
  TransactedTotal = Currency();
  OriginalTotal = Currency();
  const bool normalise = HasNameField();
  const bool checkAccounts = ChecksAccounts();
  std::array<int, 2> recordNumbers = {0, 0};
  bool cancelled = false;

  const bool completed = walker.Walk([&](int ruleIndex, const Children& values) {
    const ItemRule& rule = rules[ruleIndex];
    RecordTable* table = tableOf(rule);
    if (!table) return true;
    // Asked before Append, so a cancel does not leave a half-filled record behind.
    if (CancelRequested()) {
      cancelled = true;
      return false;
    }
    const int record = ++recordNumbers[rule.toSecondary ? 1 : 0];
    table->Append();
    std::optional<Currency> amount;
    std::optional<Currency> original;
    for (const FieldRule& f : rule.fields) {
      const QString* found = values.Find(QLatin1String(f.element));
      const QString text =
          found ? *found : (f.absentValue ? QString::fromLatin1(f.absentValue) : QString());
      const int field = table->FieldIndex(f.field);
      if (f.role == ValueRole::Amount) {
        const std::optional<Currency> value = amountOf(text);
        // Both amounts of a failed item have the same role, so the element name decides which one
        // goes to the original total.
        const bool isOriginal = qstrcmp(f.element, "ZCPRAMT") == 0;
        if (isOriginal)
          original = value;
        else
          amount = value;
        // An empty amount leaves the field untouched instead of storing zero.
        if (field >= 0 && value) table->SetAsCurrency(field, *value);
        continue;
      }
      // Converted before the field is checked, so a character outside GBK is reported even for a
      // field the table lacks.
      GbkString value = gbkOf(text, recordContext(record, f.element));
      if (f.role == ValueRole::Name && normalise) value = NormaliseName(value, kNameKind);
      if (field < 0 || value.isEmpty()) continue;
      // Only sets a flag; the record is stored all the same. An empty account has already been
      // skipped above.
      if (f.role == ValueRole::Account && checkAccounts && !IsAllDigits(value))
        NonDigitAccountSeen = true;
      table->SetAsText(field, value);
    }
    if (rule.failedImport) {
      // A failed item asks again for what is still owed of its original amount, when it
      // has one.
      const QString* cpr = values.Find(QStringLiteral("ZCPRAMT"));
      const QString cprText = cpr ? cpr->trimmed() : QString();
      if (!cprText.isEmpty()) {
        const Currency cprValue = currencyOf(cprText);
        // With four decimals kept, raw 10 is 0.001. A missing, zero or smaller original amount,
        // such as 0.0009, leaves the amount read from the item in place.
        if (cprValue >= Currency::FromRaw(10))  // 0.001
          amount = AmountStillOwed(amount.value_or(Currency()), RoundAmount(cprValue)).Amount;
      }
      // Replaces what the field loop stored, because the amount may have changed since.
      const int field = table->FieldIndex("xTrxAmt");
      if (field >= 0) {
        if (amount)
          table->SetAsCurrency(field, *amount);
        else
          table->SetNull(field);
      }
    }
    table->Post();
    // A record without an amount adds zero to its total.
    const Currency value = amount.value_or(Currency());
    switch (rule.total) {
      case TotalRole::Amount:
        AmountTotal = CheckedSum(AmountTotal, value);
        break;
      case TotalRole::Transacted:
        TransactedTotal = CheckedSum(TransactedTotal, value);
        OriginalTotal = CheckedSum(OriginalTotal, original.value_or(Currency()));
        break;
      case TotalRole::None:
        break;
    }
    ProgressDlg->Step();
    return true;
  });

  // Leaves before the header and the earlier records are touched.
  if (!completed || cancelled) {
    Status = kStatusCancelled;
    return false;
  }
  if (!importing) {
    // Converted first because a bad amount, number or date in the header throws, and the earlier
    // records must still be there then. The type is qualified since the member function
    // HeaderValues hides its name.
    ordal::HeaderValues header = headerOf(FileKind, walker.Header());
    for (const TableFill& fill : fills) dropEarlierRecords(fill);
    HeaderValues() = std::move(header);
  }
  return true;
}

// Built once, on the first call, and shared by all later ones.
const PortFormat& XmlFormat::Port() {
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("XML格式数据文件");
    d.ShortName = QStringLiteral("xml");
    d.Filter = StandardFormat::Port().Filter();
    d.Native = true;
    // A kind added here also needs its cases in rootOf and openRules: without a root DoRead fails,
    // and without rules it finds no items.
    d.ReadKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn};
    // Direction, kind and settings are ignored; the caller owns the new object and has to set up
    // what DoRead uses, such as FileName and FileKind.
    d.Create = [](PortDirection, uint8_t, const PortSettings&) {
      return std::unique_ptr<FileFormat>(std::make_unique<XmlFormat>());
    };
    return d;
  }());
  return format;
}

}  // namespace ordal
