#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "datafiles/file_format.h"
#include "records/currency.h"

namespace ordal {

class DbfReader;
class PortFormat;
class RecordTable;
class StagedRows;

// The DBF tables of the older version and the bank's DBF return pair STK1.dbf (succeeded
// records) and STK2.dbf (failed records). One four-field layout serves them all: CO_NO C(8),
// CO_ACNO C(25), CO_FMAUNT F(13,2), CO_CKST C(1). Kinds 0 and 1 read and write a data
// table, kind 2 the pair; the batch kinds have no DBF form.
class DbfFormat : public FileFormat {
 public:
  QString SecondFileName;   // the failed records of a return
  QByteArray CurrencyCode;  // writes the old currency suffix of the accounts when set

  // 从旧版DBF文件导入 and 导出到旧版DBF文件; also the bank's return pair that 打开其他 opens.
  static const PortFormat& Port();

  bool DoRead() override;
  bool DoWrite() override;

  // The workers; each raises OrdalError on failure. An import reads the whole table into
  // PrimaryTable, the staging table, every finding into Report: a value problem leaves its
  // record out and never fails the read.
  bool ReadOldDBF();
  bool ReadReturnDBF();
  // Parallel lists: a table (absent ones are skipped) and the file it goes to.
  bool WriteDBFTables(const std::vector<RecordTable*>& tables, const QStringList& fileNames,
                      const QByteArray& prefix);
  // The name, account and amount of an old-version record as the staging rows take them;
  // the old currency suffix of an account is dropped with a warning.
  static void TakeOldRecord(const QByteArray& name, const QByteArray& account,
                            const QByteArray& amount, StagedRows& rows);
  // Why a record is left out: it carries the deletion mark, or it holds nothing.
  static QString OldRecordLeftOut(int record, bool deleted);
  // Reads the old-version table op.FileName (the name, account and amount fields and `extra`)
  // into op.PrimaryTable, the staging table, each record at its number: a deleted or wholly
  // empty record is left out, every other taken by TakeOldRecord and `takeExtra` (given the
  // extra fields' values). False when `cancelled` says so; OrdalError when it cannot be read.
  using ExtraTaker = std::function<void(const QList<QByteArray>& extra, StagedRows& rows)>;
  static bool ReadOldTable(FileFormat& op, const QList<QByteArray>& extra,
                           const std::function<bool()>& cancelled, const ExtraTaker& takeExtra);
  // Raises "DBF文件中没有字段 " + the first name the table lacks.
  static void CheckDBFFields(const DbfReader& table, const QList<QByteArray>& names);

  // The names of the bank's pair.
  static QString SucceededFileName() { return QStringLiteral("STK1.dbf"); }
  static QString FailedFileName() { return QStringLiteral("STK2.dbf"); }
  // The file of that name in the folder: the exact name, else one that differs only in the
  // case of its letters (a pair copied from a case-blind system); empty when there is none.
  static QString FindInFolder(const QString& folder, const QString& name);
  // The bank's pair in the folder (which ends with its separator): each file as found, a
  // missing one under its usual name; nullopt when the folder holds neither, which
  // NoReturnPairMessage says.
  struct ReturnPair {
    QString Succeeded;
    QString Failed;
  };
  static std::optional<ReturnPair> FindReturnPair(const QString& folder);
  static QString NoReturnPairMessage(const QString& shownFolder);

 private:
  void readReturnRecords(DbfReader& file, RecordTable& table, bool succeeded);
};

}  // namespace ordal
