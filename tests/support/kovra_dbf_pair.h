#pragma once

// The Kovra DBF pair as the bank's side hands it over, written by the independent DBF writer
// of the tests: Head.dbf, one summary record of unit 88888 dated 20091105 whose answer
// columns are still empty, and Data.dbf, one record per payee.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <vector>

#include "dbf_bytes.h"

namespace ordal::testing {

struct KovraDbfPayee {
  QByteArray name;  // GBK
  QByteArray currency;
  QByteArray account;
  QByteArray amount;
  bool deleted = false;
};

// kindFlag is SFBZ: "0" payroll, "1" withholding; count and total are as the head states them.
inline QByteArray KovraHeadDbf(const QByteArray& kindFlag, const QByteArray& count,
                               const QByteArray& total) {
  return DbfBytes({{{"DWDM", 'C', 10, 0},
                    {"BZ", 'C', 2, 0},
                    {"SFBZ", 'C', 1, 0},
                    {"ZHS", 'N', 8, 0},
                    {"ZJE", 'N', 14, 2},
                    {"SYHRQ", 'C', 8, 0},
                    {"YHKHS", 'N', 8, 0},
                    {"YHKJE", 'N', 14, 2},
                    {"YHKRQ", 'C', 8, 0}},
                   {{"88888", "", kindFlag, count, total, "20091105", "", "", ""}},
                   {}});
}

inline QByteArray KovraDataDbf(const std::vector<KovraDbfPayee>& payees) {
  DbfTableBytes table{{{"HTH", 'C', 20, 0},
                       {"HB", 'C', 2, 0},
                       {"ZH", 'C', 21, 0},
                       {"JE", 'N', 12, 2},
                       {"KKBZ", 'C', 1, 0}},
                      {},
                      {}};
  for (const KovraDbfPayee& p : payees) {
    table.records.push_back({p.name, p.currency, p.account, p.amount, "X"});
    table.deleted.push_back(p.deleted);
  }
  return DbfBytes(table);
}

// Both tables into the folder; false when either could not be written whole.
inline bool WriteKovraDbfPair(const QString& folder, const QByteArray& kindFlag,
                              const QByteArray& count, const QByteArray& total,
                              const std::vector<KovraDbfPayee>& payees) {
  auto write = [&folder](const char* name, const QByteArray& bytes) {
    QFile f(QDir(folder).filePath(QLatin1String(name)));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
  };
  return write("Head.dbf", KovraHeadDbf(kindFlag, count, total)) &&
         write("Data.dbf", KovraDataDbf(payees));
}

}  // namespace ordal::testing
