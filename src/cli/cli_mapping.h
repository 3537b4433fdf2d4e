#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "datafiles/column_mapping.h"

namespace ordal {
class RecordTable;
}

namespace ordal::cli {

// The import options that find the columns by their titles: --by-title, --profile NAME,
// --map 户名=姓名 (repeated), --heading-row N and --save-profile NAME.
class MappingOptions {
 public:
  // Takes the options out of args; throws UsageError for a malformed one.
  static MappingOptions Take(QStringList& args);

  bool Given() const { return byTitle_ || profile_ || !maps_.isEmpty() || headingRow_ || save_; }

  // The mapping for the kind's table: the profile's (which must exist), then the --map
  // choices over it. Throws OrdalError for an unknown profile, UsageError for a --map field
  // the kind does not have.
  ColumnMapping Build(uint8_t kind, const RecordTable& table) const;

  // With --save-profile: keeps the mapping as the file's columns resolve it, under its name.
  // Throws OrdalError when it cannot be saved.
  void SaveIfAsked(const QString& source, char separator, uint8_t kind, const RecordTable& table,
                   const ColumnMapping& mapping) const;

 private:
  bool byTitle_ = false;
  std::optional<QString> profile_;
  QStringList maps_;
  int headingRow_ = 0;
  std::optional<QString> save_;
};

}  // namespace ordal::cli
