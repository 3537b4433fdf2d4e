// The input files of the whole-process pairs in run.sh: a payroll data file of COUNT records
// and, beside it, the enciphered record values end to end (what OpenSSL deciphers for the
// floor).
//
// usage: bench_inputs payroll FILE.agf VALUES.bin COUNT
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <random>

#include "bench_payroll_records.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

const QByteArray kNumber = "0755123456";
const QByteArray kKey = "Pay$2025";

// The enciphered record values of a written file, end to end.
QByteArray RecordCipherBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  const char* p = all.constData() + 12;
  auto skipString = [&p] { p += 4 + qFromLittleEndian<qint32>(p); };
  skipString();  // agreement number
  skipString();  // key field
  const qint32 tables = qFromLittleEndian<qint32>(p);
  p += 4 + 4 * tables;
  skipString();  // layout and header
  QByteArray out;
  out.reserve(all.size());
  const char* end = all.constData() + all.size() - 272;
  while (p < end) {
    const qint32 n = qFromLittleEndian<qint32>(p);
    out.append(p + 4, n);
    p += 4 + n;
  }
  return out;
}

int WritePayroll(const QString& fileName, const QString& valuesName, int count) {
  const ConfigFolder config;
  RecordTable table;
  FillBenchPayroll(table, count);
  StandardFormat writer;
  writer.FileName = fileName;
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.AgreementNo = kNumber;
  writer.AgreementKey = kKey;
  writer.HeaderValues().AddLine("CnvNbr=" + kNumber);
  writer.Write();
  if (writer.Status != kStatusOk) {
    std::fprintf(stderr, "%s\n", writer.FailMessage.toLocal8Bit().constData());
    return 1;
  }
  QFile values(valuesName);
  if (!values.open(QIODevice::WriteOnly) || values.write(RecordCipherBytes(fileName)) < 0) {
    std::fprintf(stderr, "cannot write %s\n", valuesName.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QLatin1String("payroll"))
    return WritePayroll(args[2], args[3], args[4].toInt());
  std::fprintf(stderr, "usage: bench_inputs payroll FILE.agf VALUES.bin COUNT\n");
  return 2;
}
