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

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

const QByteArray kNumber = "0755123456";
const QByteArray kKey = "Pay$2025";

// The same records as the in-process file benchmarks.
void FillPayroll(RecordTable& table, int count) {
  static const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                       "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
  static const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",
                                      "军", "洋", "勇", "艳",   "杰", "娟", "涛", "明", "超"};
  QList<QByteArray> families, givens;
  for (const char* f : family) families.append(ToGbk(QString::fromUtf8(f)));
  for (const char* g : given) givens.append(ToGbk(QString::fromUtf8(g)));
  const QByteArray salary = ToGbk(QStringLiteral("工资"));
  const QByteArray bonus = ToGbk(QStringLiteral("年终奖金"));
  const QByteArray bank = ToGbk(QStringLiteral("中国建设银行深圳分行"));
  const QByteArray city = ToGbk(QStringLiteral("广东深圳"));
  std::mt19937 rng(20261231);
  DefineLaiPanTable(table);
  for (int i = 0; i < count; ++i) {
    table.Append();
    QByteArray name = families[int(rng() % families.size())] + givens[int(rng() % givens.size())];
    if (rng() % 3 == 0) name += givens[int(rng() % givens.size())];
    table.SetAsText(0, name);
    table.SetAsText(1, "622588" + QByteArray::number(qulonglong(1000000000000ULL + rng())));
    table.SetAsText(2, QByteArray::number(1000 + rng() % 30000) + "." +
                           QByteArray::number(rng() % 100).rightJustified(2, '0'));
    table.SetAsText(3, "R" + QByteArray::number(i).rightJustified(8, '0'));
    table.SetAsText(4, rng() % 10 == 0 ? bonus : salary);
    if (rng() % 8 == 0) {
      table.SetAsText(5, bank);
      table.SetAsText(6, city);
    }
    table.Post();
  }
}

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
  QTemporaryDir config;
  AppPaths::SetConfigDirOverride(config.path());
  QFile::copy(AppPaths::ShippedDataDir() + QStringLiteral("/ordal.ini"),
              config.filePath(QStringLiteral("ordal.ini")));
  Settings::Reset();
  RecordTable table;
  FillPayroll(table, count);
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
