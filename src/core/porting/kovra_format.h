#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include "datafiles/file_format.h"
#include "records/currency.h"

namespace ordal {

class DbfReader;
struct KovraReturnCursor;
class PortFormat;
class RecordTable;
class StagedRows;

// The forms of a Kovra pair.
enum : uint8_t { kKovraFixed = 0, kKovraVariable = 1, kKovraDbf = 2 };

enum class KovraMatch { None, Succeeded, Failed };

// The fixed-width summary record and what it announces.
struct KovraFixedSummary {
  QByteArray Record;  // exactly 91 bytes; a short line reads as blanks
  int64_t Count = 0;
  Currency Amount;
};

// Where the fields of a fixed-width detail record stand.
struct KovraDetailLayout {
  int Length;
  int NameWidth;
  int BankAt;
  int AccountAt;
  int AmountAt;
  int FlagAt;
};
inline constexpr KovraDetailLayout kKovraDetailLayout{46, 10, 10, 12, 33, 45};

struct KovraVariableSummary {
  QList<QByteArray> Values;
  int64_t Count = 0;
  Currency Amount;
};

// The Kovra summary and detail pairs of Shenzhen: imported into payroll and withholding
// documents, and answered from a return document into "_H" copies of the source pair.
class KovraFormat : public FileFormat {
 public:
  uint8_t KovraForm = kKovraFixed;

  // The three forms under 深圳: imported into a data document, answered from a return.
  static const PortFormat& FixedPort();
  static const PortFormat& VariablePort();
  static const PortFormat& DbfPort();

  bool DoRead() override;
  bool DoWrite() override;

  // The workers; each raises OrdalError on failure and returns false when cancelled. An
  // import reads the whole pair into PrimaryTable, the staging table, every finding of a
  // detail record into Report; only a summary that cannot be read or whose total the details
  // do not make fails it. The pair replaces the document's records (ClearExisting).
  bool ReadFixed();
  bool ReadVariable();
  bool ReadDBF();
  bool AnswerFixed();
  bool AnswerVariable();
  bool AnswerDBF();

  KovraFixedSummary ReadFixedSummary(const QString& fileName) const;
  KovraVariableSummary ReadVariableSummary(const QString& fileName) const;
  // The table stays on its first record.
  void ReadDBFSummary(DbfReader& table, int64_t& count, Currency& amount) const;

  static KovraMatch MatchReturnRecord(KovraReturnCursor& succeeded, KovraReturnCursor& failed,
                                      const QByteArray& name, const QByteArray& account,
                                      Currency amount);
  static bool FindReturnRecord(KovraReturnCursor& table, const QByteArray& amountField,
                               const QByteArray& account, Currency amount);
  // The one-letter status of a failed return record from its error text.
  static QByteArray ErrorLetter(const QByteArray& errorText);

  // The answer's names: PAY.ttl gives PAY_H.ttl.
  static QString AnswerSummaryName(const QString& sourceSummary);
  static QString DetailNameOf(const QString& summary);  // extension ".dat"

 protected:
  // The fixed-width pair's variants (the Shenzhen Mobile pair has its own detail layout, tests
  // the type byte of withholding files only and takes the name as the record's text).
  KovraDetailLayout detailLayout_ = kKovraDetailLayout;
  bool mobile_ = false;

 private:
  // The amounts of a detail file as written, for the summary's total.
  struct DetailSum {
    Currency Sum;
    int Unreadable = 0;
    void Add(const QByteArray& amount);
    // Raises the totals message when the summary's amount differs by more than 0.001.
    void Check(Currency summary) const;
  };
  // One payee of a detail record into the staging rows.
  void takePayee(StagedRows& rows, const QByteArray& name, const QByteArray& bankType,
                 const QByteArray& account, const QByteArray& amount);
  QString pairFile(const QString& name) const;
};

}  // namespace ordal
