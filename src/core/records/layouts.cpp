/*
 * Holds the column layouts of the data and return files as static tables and applies them to a
 * RecordTable. DefineTableForKind picks a layout by file kind, and each layout goes through
 * defineTable, which rebuilds the fields and opens the table. The header value names of each kind
 * and the currency pick list are kept here as well.
 */
#include "records/layouts.h"

#include "records/file_kind.h"

namespace ordal {

namespace {

struct FieldEntry {
  const char* name;
  FieldType type;
  // Byte width for text; the amount and integer rows carry 0.
  int size;
  const char* title;  // UTF-8
  int width;
};

constexpr FieldType T = FieldType::Text;
constexpr FieldType C = FieldType::Currency;
constexpr FieldType I = FieldType::Integer;

const char* const kAmountFormat = "#,##0.00";

const FieldEntry kLaiPan[] = {
    {"xEacNam", T, 62, "户名", 30},
    {"xEacNbr", T, 35, "账号", 20},
    {"xTrxAmt", C, 0, "金额", 15},
    {"xCprAct", T, 20, "参考号", 10},
    {"xTrxTxt", T, 40, "交易摘要", 15},
    {"xEacBnk", T, 60, "其他行账户开户行", 15},
    {"xEacCty", T, 60, "其他行账户开户地", 15},
};

// These names begin with z where the data layout has x, so a lookup by field name has to know
// which layout the table has. The summary text is also two bytes wider here, 42 against 40.
const FieldEntry kHuiPanSucceeded[] = {
    {"zEacNam", T, 62, "户名", 20},
    {"zEacNbr", T, 35, "账号", 20},
    {"zTrxAmt", C, 0, "金额", 20},
    {"zCprAct", T, 20, "参考号", 15},
    {"zTrxTxt", T, 42, "交易摘要", 15},
    {"zEacBnk", T, 60, "其他行账户开户行", 15},
    {"zEacCty", T, 60, "其他行账户开户地", 15},
};

// Adds zCprAmt and zErrTxt to the succeeded columns. zTrxAmt keeps its name but is titled as the
// succeeded amount, next to the original amount in zCprAmt.
const FieldEntry kHuiPanFailed[] = {
    {"zEacNam", T, 62, "户名", 20},
    {"zEacNbr", T, 35, "账号", 20},
    {"zTrxAmt", C, 0, "成功金额", 20},
    {"zCprAmt", C, 0, "原始金额", 20},
    {"zCprAct", T, 20, "参考号", 15},
    {"zErrTxt", T, 192, "错误信息", 30},
    {"zTrxTxt", T, 42, "交易摘要", 15},
    {"zEacBnk", T, 60, "其他行账户开户行", 15},
    {"zEacCty", T, 60, "其他行账户开户地", 15},
};

// The three date columns are Integer fields, so they have no byte width and sort as numbers.
const FieldEntry kBatchLaiPan[] = {
    {"XCNRCOD", T, 3, "证件国别*", 10},
    {"XCTFTYP", T, 3, "证件类别*", 15},
    {"XCTFIDC", T, 28, "证件号码*", 22},
    {"XCLTNAM", T, 198, "客户姓名*", 15},
    {"XCLTGND", T, 1, "客户性别*", 5},
    {"XCLTEML", T, 40, "电子邮件地址", 15},
    {"XTRXAMT", C, 0, "交易金额", 10},
    {"XCLTMBL", T, 20, "手机号码*", 15},
    {"XVCTCOD", T, 4, "职业*", 10},
    {"XISUDAT", I, 0, "证件签发日期", 10},
    {"XVALDAT", I, 0, "证件到期日期*", 10},
    {"XOTCFLG", T, 1, "是否为其他国家（地区）税收居民*", 20},
    {"XFTCCNR", T, 3, "税收居民国（地区）", 15},
    {"XFTCIDN", T, 50, "纳税人识别号", 10},
    {"XBTHCNR", T, 3, "出生国家/地区", 10},
    {"XBTHDAT", I, 0, "出生日期", 10},
    {"XLSTNAM", T, 30, "英文/拼音-姓", 10},
    {"XFSTNAM", T, 30, "英文/拼音-名", 10},
    {"XADRCNR", T, 3, "地址：国家", 10},
    {"XADRPVC", T, 50, "地址：省", 10},
    {"XADRCTY", T, 50, "地址：城市", 10},
    {"XADRDTL", T, 200, "地址：详细地址", 20},
    {"XNIDRSN", T, 1, "未取得纳税人识别号的原因", 10},
};

// The row order carries meaning: the succeeded layout is the first four rows, so a new column for
// both tables must go before zErrTxt and the counts in DefineBatchHuiPanTable must grow with it.
const FieldEntry kBatchHuiPanFailed[] = {
    {"zCltNam", T, 198, "客户姓名", 30}, {"zCtfIdc", T, 28, "证件号码", 30},
    {"zEacNbr", T, 20, "账号", 20},      {"zPsbNbr", T, 20, "凭证号", 20},
    {"zErrTxt", T, 190, "失败原因", 30},
};

// N comes from the array itself; `count` may cut the layout short but must not exceed N.
template <size_t N>
void defineTable(RecordTable& table, const FieldEntry (&entries)[N], size_t count = N) {
  table.Close();
  table.ClearFields();
  // The old fields are gone by now, so row i becomes field i, which the second loop relies on.
  for (size_t i = 0; i < count; ++i) {
    FieldDef def;
    def.name = entries[i].name;
    def.type = entries[i].type;
    def.size = entries[i].size;
    table.AddField(def);
  }
  table.Open();
  // The display properties are filled in on the opened table's own definitions, not on the local
  // `def` used to add the field.
  for (size_t i = 0; i < count; ++i) {
    FieldDef& f = table.MutableField(int(i));
    f.title = QString::fromUtf8(entries[i].title);
    f.displayWidth = entries[i].width;
    // Text and integer fields keep an empty display format.
    if (entries[i].type == FieldType::Currency) f.displayFormat = QString::fromLatin1(kAmountFormat);
  }
}

}  // namespace

void DefineLaiPanTable(RecordTable& table) { defineTable(table, kLaiPan); }

void DefineHuiPanTable(RecordTable& table, bool succeeded) {
  if (succeeded)
    defineTable(table, kHuiPanSucceeded);
  else
    defineTable(table, kHuiPanFailed);
}

void DefineBatchLaiPanTable(RecordTable& table) { defineTable(table, kBatchLaiPan); }

void DefineBatchHuiPanTable(RecordTable& table, bool succeeded) {
  // The failed-records layout is the succeeded one followed by the failure reason.
  defineTable(table, kBatchHuiPanFailed, succeeded ? 4 : 5);
}

// The kind is settled before anything touches the table, so an unknown kind returns false with
// records and fields intact.
bool DefineTableForKind(RecordTable& table, int kind, bool firstTable) {
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      DefineLaiPanTable(table);
      return true;
    case kPayrollReturn:
      DefineHuiPanTable(table, firstTable);
      return true;
    case kBatchData:
      DefineBatchLaiPanTable(table);
      return true;
    case kBatchReturn:
      DefineBatchHuiPanTable(table, firstTable);
      return true;
    default:
      return false;
  }
}

QList<QByteArray> HeaderValueNames(int kind) {
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      // The first seven names are those PayrollHeaderLines writes, in the same order; the totals
      // and the time stamp follow them. A change here has to be matched there.
      return {"CnvNbr", "CnvNam",  "CcyNbr", "Year",   "Month",
              "PayRmk", "Special", "TtlAmt", "TtlCnt", "TimeStamp"};
    case kPayrollReturn:
      return {"CnvNbr", "CcyNbr", "Date", "PayRmk"};
    case kBatchReturn:
      return {"CnvNbr", "BthNbr", "OpnDat", "OpnBrn"};
    default:
      return {};
  }
}

const QStringList& CurrencyItems() {
  // Built on the first call and shared afterwards, so the returned reference stays valid until the
  // program ends.
  static const QStringList items = [] {
    QStringList list;
    for (const char* item :
         {"10 : 人民币", "21 : 港币", "29 : 澳大利亚元", "32 : 美元", "39 : 加拿大元",
          "54 : 德国马克", "35 : 欧元", "43 : 英镑", "65 : 日元", "69 : 新加坡元", "87 : 瑞士法郎"})
      list.append(QString::fromUtf8(item));
    return list;
  }();
  return items;
}

}  // namespace ordal
