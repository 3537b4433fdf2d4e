/*
 * Finds each payee column on its own, by its x name first and by its z name only when the x one is
 * absent, so -1 means that neither exists.
 */
#include "checks/payee_fields.h"

#include "records/record_table.h"

namespace ordal {

namespace {

int fieldOf(const RecordTable& table, const char* dataName, const char* returnName) {
  const int field = table.FieldIndex(dataName);
  return field >= 0 ? field : table.FieldIndex(returnName);
}

}  // namespace

PayeeFields::PayeeFields(const RecordTable& table)
    : name(fieldOf(table, "xEacNam", "zEacNam")),
      account(fieldOf(table, "xEacNbr", "zEacNbr")),
      amount(fieldOf(table, "xTrxAmt", "zTrxAmt")) {}

}  // namespace ordal
