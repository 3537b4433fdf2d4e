/*
 * Lists the columns of a kind's canonical layout and finds for each the field of the given table
 * that fills it. DefineTableForKind builds the layout in a scratch table, so the caller's table
 * may order its fields differently or lack some. A kind it cannot define gives an empty list.
 */
#include "datafiles/column_map.h"

#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {

int BuildColumnMap(const RecordTable& table, int kind, bool firstTable, FieldInfos& infos) {
  infos.clear();
  RecordTable canonical;
  if (!DefineTableForKind(canonical, kind, firstTable)) return 0;

  int trxAmtColumn = -1;
  int cprAmtColumn = -1;
  bool trxAmtTaken = false;
  for (int i = 0; i < canonical.FieldCount(); ++i) {
    const FieldDef& def = canonical.Field(i);
    FieldInfo info;
    info.DisplayName = def.title;
    info.FieldIndex = table.FieldIndex(def.name);
    if (EqualsIgnoreCase(def.name, "zTrxAmt")) {
      // Remembers the position in infos of the first zTrxAmt column, whether or not the table has
      // that field.
      if (trxAmtColumn < 0) trxAmtColumn = int(infos.size());
      // Only the first amount column that finds its field carries it.
      if (trxAmtTaken)
        info.FieldIndex = -2;
      else if (info.FieldIndex >= 0)
        trxAmtTaken = true;
    }
    if (EqualsIgnoreCase(def.name, "zCprAmt")) cprAmtColumn = int(infos.size());
    infos.push_back(info);
  }

  // A return table without an original amount shows the transaction amount there.
  if (kind == kPayrollReturn && cprAmtColumn >= 0 && table.FieldIndex("zCprAmt") < 0) {
    // The original amount column takes over the zTrxAmt field and the first transaction amount
    // column becomes -2, so the same amount is not carried twice.
    infos[size_t(cprAmtColumn)].FieldIndex = table.FieldIndex("zTrxAmt");
    if (trxAmtColumn >= 0) infos[size_t(trxAmtColumn)].FieldIndex = -2;
  }

  if (kind == kBatchData) {
    for (int i = 0; i < table.FieldCount(); ++i) {
      const FieldDef& def = table.Field(i);
      // These go after the canonical columns, in the table's own order, and add to the returned
      // count. The names are compared with case here.
      if (def.name == "XRFRSRC" || def.name == "XRFRTYP" || def.name == "XRFRNBR")
        infos.push_back(FieldInfo{i, def.title});
    }
  }
  return int(infos.size());
}

void LoadLayoutFieldNames(int kind, bool firstTable, QList<QByteArray>& names) {
  names.clear();
  RecordTable canonical;
  if (!DefineTableForKind(canonical, kind, firstTable)) return;
  for (int i = 0; i < canonical.FieldCount(); ++i) names.append(canonical.Field(i).name);
}

}  // namespace ordal
