/*
 * Decides whether a heading found in a file names one of the program's columns. Matches looks for
 * the normalised heading in the list made by For, which takes the synonyms from the table of the
 * kind. Synonyms pass through Normalised too, so the tables may spell them naturally.
 */
#include "porting/heading_synonyms.h"

#include "records/file_kind.h"

namespace ordal {

namespace {

struct SynonymRow {
  const char* column;    // the program's title, without its star
  const char* synonyms;  // separated by "|"
};

// Payroll and withholding.
const SynonymRow kPayroll[] = {
    {"户名",
     "姓名|收款人|收款人姓名|收款人名称|收款户名|账户名|账户名称|户主|员工姓名|职工姓名|持卡人|"
     "付款人|付款人姓名|扣款人|扣款户名"},
    {"账号",
     "卡号|银行卡号|银行账号|收款账号|收款人账号|收款卡号|工资卡号|账户|账户号|账户号码|"
     "付款账号|扣款账号|卡号/账号"},
    {"金额",
     "实发工资|实发金额|实发|实发合计|实付金额|代发金额|发放金额|交易金额|扣款金额|代扣金额"},
    {"参考号", "参考编号|业务参考号"},
    {"交易摘要", "摘要|用途|附言"},
    {"其他行账户开户行", "开户行|开户银行|开户行名称|收款行|收款银行"},
    {"其他行账户开户地", "开户地|开户行所在地|开户地区|开户城市"},
};

// Batch account opening.
const SynonymRow kBatch[] = {
    {"证件国别", "国籍|国别"},
    {"证件类别", "证件类型"},
    {"证件号码", "身份证号|身份证号码|证件号|身份证"},
    {"客户姓名", "姓名|户名|员工姓名|职工姓名"},
    {"客户性别", "性别"},
    {"电子邮件地址", "电子邮件|电子邮箱|邮箱|email|e-mail"},
    {"交易金额", "金额"},
    {"手机号码", "手机|手机号|移动电话"},
    {"职业", "职业代码"},
    {"证件签发日期", "签发日期"},
    {"证件到期日期", "到期日期|有效期至|证件有效期"},
};

template <size_t N>
QStringList lookUp(const SynonymRow (&rows)[N], const QString& key) {
  QStringList out{HeadingSynonyms::Normalised(key)};
  for (const SynonymRow& row : rows) {
    // The key is compared as it stands, not normalised, so a table title must equal what FieldKey
    // returns. A key without a row yields just its own title.
    if (QString::fromUtf8(row.column) != key) continue;
    for (const QString& s : QString::fromUtf8(row.synonyms).split(u'|'))
      out.append(HeadingSynonyms::Normalised(s));
  }
  return out;
}

}  // namespace

QString HeadingSynonyms::Normalised(const QString& title) {
  QString t;
  t.reserve(title.size());
  for (QChar c : title) {
    const char16_t u = c.unicode();
    // Spaces inside the title go as well, the full-width one included.
    if (c.isSpace() || u < 32) continue;
    // Shifts （ (U+FF08) to ( (U+0028). It must come before the star and unit checks, which know
    // only the ASCII forms.
    if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(char16_t(u - 0xFEE0));  // full-width ASCII
    if (c == u'帐') c = QChar(u'账');
    t.append(c.toLower());
  }
  while (t.endsWith(u'*')) t.chop(1);
  while (t.startsWith(u'*')) t.remove(0, 1);
  // At most one unit is dropped, and never one that is the whole title. The stars are stripped
  // again afterwards because one may stand before the unit: 金额*（元） ends as 金额.
  for (const QString& unit :
       {QStringLiteral("(元)"), QStringLiteral("(人民币)"), QStringLiteral("(rmb)")}) {
    if (t.size() > unit.size() && t.endsWith(unit)) {
      t.chop(unit.size());
      break;
    }
  }
  while (t.endsWith(u'*')) t.chop(1);
  return t;
}

// Unlike Normalised it keeps case and inner blanks. The second trim takes the blank before a star,
// so "户名 *" gives 户名.
QString HeadingSynonyms::FieldKey(const QString& displayName) {
  QString t = displayName.trimmed();
  while (t.endsWith(u'*') || t.endsWith(u'＊')) t.chop(1);
  return t.trimmed();
}

QStringList HeadingSynonyms::For(int kind, const QString& displayName) {
  const QString key = FieldKey(displayName);
  if (kind == kBatchData) return lookUp(kBatch, key);
  if (kind == kPayrollData || kind == kWithholdingData) return lookUp(kPayroll, key);
  // Other kinds have no table and match by their own title only.
  return {Normalised(key)};
}

bool HeadingSynonyms::Matches(int kind, const QString& displayName, const QString& heading) {
  const QString h = Normalised(heading);
  // An empty heading matches nothing, not even a column whose own title normalises to nothing.
  return !h.isEmpty() && For(kind, displayName).contains(h);
}

}  // namespace ordal
