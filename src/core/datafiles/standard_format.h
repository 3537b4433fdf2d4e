#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

#include "crypto/md5.h"
#include "datafiles/file_format.h"
#include "records/currency.h"

class QFile;

namespace ordal {

class PortFormat;

// Return parts a data document can import: the succeeded records, the failed ones, or all.
enum : int32_t { kReturnSucceeded = 0, kReturnFailed = 1, kReturnAll = 2 };

// The system's own enciphered data file, all five kinds (.agf .agk .agh .btk .bth). Files
// of the older XML format are handed to the XML operator.
class StandardFormat : public FileFormat {
 public:
  QByteArray AgreementNo;   // after a read the file's; before a write the one to store
  QByteArray AgreementKey;  // empty: the file has no key of its own (the standard key)
  QByteArray RecordKey;     // the key field read from the file; the records' key
  int32_t FileVersion = 0;
  bool ReturnAsData = false;  // read a return file's records into a data-record table
  int32_t ReturnPart = kReturnSucceeded;
  // Reading a file only to learn what it holds: every run of records read ahead is stored
  // and checked as always, handed over here (the table holds that run alone) and let go, so
  // that a file of any size is read in little memory; the tables end empty. Unset: the
  // tables keep every record.
  std::function<void(int table, const RecordTable& run)> Inspect;

  // The version this system writes.
  static constexpr int32_t ProgramFileVersion() { return 2; }
  static constexpr uint32_t kSignature = 0x6FABBAF6u;

  // MD5 of the named file's whole content.
  static Md5::Digest FileChecksum(const QString& fileName);
  // Whether the last 16 bytes of the open file are the MD5 of all bytes before them. The
  // file's position is kept.
  static bool VerifyChecksum(QFile& file);

  // The system's own files, opened by 打开 and written by 保存.
  static const PortFormat& Port();

  bool DoRead() override;
  bool DoWrite() override;
  bool HasNameField() const override;
  bool ChecksAccounts() const override;

 private:
  class Reader;
  class Writer;
  bool readXml();
};

}  // namespace ordal
