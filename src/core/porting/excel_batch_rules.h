#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "porting/excel_sheet.h"

namespace ordal {

// The bank's batch account-opening sheet: its header labels and the rules each row must
// meet on import.

inline constexpr int kBatchTemplateColumns = 23;

// Labels the rules single out.
QString TaxResidentFlagLabel();  // 是否为其他国家（地区）税收居民*
QString TaxCountryLabel();       // 税收居民国（地区）

enum class BatchSheetLayout { Full, Short, Mismatch };

// The layout check on header row 1: a short-layout sheet (the template without the tax
// resident flag column) is told by a header at offset 14 and none at offset 15; otherwise
// every header of offsets 0..22 must stand within the display name of its map entry.
BatchSheetLayout CheckBatchHeaders(const ExcelSheet& sheet, int startCol, const FieldInfos& map);
QString BatchTemplateMismatchMessage();

// A row's values as read so far: nullopt for an empty cell.
using RowValues = std::vector<std::optional<QString>>;

// The account-opening rules of one entry, applied when its value has been read.
class BatchRowRules {
 public:
  BatchRowRules(const ExcelSheet& sheet, const FieldInfos& map, int startCol);

  // The violation of entry k of sheet row `row`, whose values 0..k are in `values`;
  // `skipped` is the count of sheet columns the row's layout leaves out before entry k.
  std::optional<QString> Check(int row, int k, const RowValues& values, int skipped) const;

  // A sheet read by its titles: entry k stands in column columnOf[k] (0: the sheet has none)
  // under the titles of `headingRow`, wherever the template would put it.
  void UseColumns(std::vector<int> columnOf, int headingRow);

 private:
  QString label(int k) const;
  QString cellTrimmed(int row, int entry, int skipped) const;

  const ExcelSheet& sheet_;
  const FieldInfos& map_;
  int startCol_;
  std::vector<int> columnOf_;
  int headingRow_ = 1;
};

// The identity warning of an imported row (the row is imported all the same), or nullopt.
// Values are the record's 证件国别, 证件类别, 证件号码 and 客户性别.
std::optional<QString> IdentityWarning(int row, const QByteArray& country, const QByteArray& type,
                                       const QByteArray& idNumber, const QByteArray& gender);

}  // namespace ordal
