#pragma once

#include "feedback/import_report.h"

namespace ordal {

class ImportValueRules;
class PayeeFields;
class RecordTable;

// Every stored record against the rules a record dialog and an import apply to a value
// entering the document: what the dialog refuses is an error, what an import would change
// or question is a warning. Nothing in the table changes.
class RecordRulesCheck {
 public:
  // kind: 0 payroll, 1 withholding, 3 batch account opening.
  RecordRulesCheck(int fileKind, const RecordTable& table);

  // Throws OrdalError when a rule's own settings cannot be read (the rejected e-mails).
  void Run(ImportReport& report) const;

 private:
  void checkPayroll(int row, const PayeeFields& payee, ImportReport& report) const;
  void checkBatch(int row, RecordTable& scratch, const ImportValueRules& rules,
                  ImportReport& report) const;

  int kind_;
  const RecordTable& table_;
};

}  // namespace ordal
