#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "datafiles/column_mapping.h"

namespace ordal {

class HeadingRow;

// A mapping kept under a name for one document kind ("人事系统工资表"), so that next month's
// file of the same system imports without choosing again. Its file is plain text a clerk can
// read and hand to a colleague:
//
//   [导入方案]
//   名称=人事系统工资表
//   单据=代发
//   标题行=自动
//   [栏目]
//   户名=姓名
//   账号=银行卡号
//   金额=实发工资
class ImportProfile {
 public:
  QString name;
  int kind = 0;  // kPayrollData, kWithholdingData or kBatchData
  ColumnMapping mapping = ColumnMapping::ByTitle();

  // UTF-8 with a byte-order mark and CR LF, as Notepad keeps it.
  QByteArray ToText() const;
  // The profile of a file's text; nullopt with the reason in `error` when it is none.
  static std::optional<ImportProfile> FromText(const QByteArray& text, QString* error);

  // Whether the file's heading holds every title the profile names (letters need no title);
  // a profile without a single title matches nothing.
  bool Matches(const HeadingRow& heading) const;
  // How many of its titles the heading holds.
  int TitlesFound(const HeadingRow& heading) const;

  // The clerk's word for a kind (代发, 代扣, 批量开户) and back; -1 for another word.
  static QString KindWord(int kind);
  static int KindOfWord(const QString& word);
};

}  // namespace ordal
