#pragma once

#include <QString>

#include <optional>

#include "feedback/source_place.h"
#include "records/currency.h"

namespace ordal {

class ImportReport;
struct SourcePlace;

// The total rows at the foot of an HR export (合计, 总计, 小计): never records. Each is left
// out and its amount compared with what the import took: a 合计 or 总计 with every amount
// taken, a 小计 with those since the total row before it. A mismatch is a warning.
class TotalRows {
 public:
  // Whether a cell reads as a total row's name: 合计, 总计 or 小计, blanks and a trailing
  // colon aside ("合  计：").
  static bool IsTotalWord(const QString& text);

  // An amount the import took.
  void AddTaken(Currency amount);
  // A total row found at `where`: reported as left out, its amount (as the file has it,
  // nullopt when empty) compared.
  void AddTotal(const SourcePlace& where, const QString& word, const std::optional<QString>& amount,
                ImportReport& report);

  int Count() const { return count_; }

 private:
  Currency all_;
  Currency sinceLast_;
  int count_ = 0;
};

}  // namespace ordal
