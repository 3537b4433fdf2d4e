// Opening and saving a data file encipher and decipher its values on several cores: the
// table, the totals, the bytes written and every refusal must be the same as with one core,
// also when the process may use only one.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "crypto/cipher_thread_limit_scope.h"
#include "crypto/md5.h"
#include "crypto/parallel_cipher.h"
#include "crypto/string_cipher.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// The standard key enciphers the agreement number, the record key and the layout text; the record
// key enciphers the values. The reader therefore needs the first to get at the second.
const QByteArray kStandardKey = "Lomu7Rix";
const QByteArray kRecordKey = "K3y!";

QByteArray g(const char* s) { return ToGbk(QString::fromUtf8(s)); }

// Writes the number little-endian whatever the byte order of the machine, as the file layout asks.
QByteArray int32le(int32_t v) {
  char b[4];
  qToLittleEndian<qint32>(v, b);
  return QByteArray(b, 4);
}

// The length in front counts the enciphered bytes, not those of the plain text.
QByteArray cipherString(const QByteArray& text, const QByteArray& key) {
  const QByteArray enc = StringCipher(key).Encipher(text);
  return int32le(int32_t(enc.size())) + enc;
}

// A payroll data file laid out by hand, so that it can hold a column no table has.
QByteArray payrollFile(const QList<QByteArray>& names, const QList<QList<QByteArray>>& records,
                       int version = 2) {
  // The first 12 bytes are a marker, a zero and the version. valuesOf below walks this same
  // layout, so a change to one needs the same change to the other.
  QByteArray f = QByteArray::fromHex("F6BAAB6F") + int32le(0) + int32le(version);
  f += cipherString("0755001", kStandardKey);
  f += cipherString(kRecordKey, kStandardKey);
  // The first number tells how many record counts follow, here one.
  f += int32le(1) + int32le(int32_t(records.size()));
  // Column names stand one to a line up to a line with "?", then come the header values, closed by
  // another "?".
  f += cipherString(names.join("\r\n") + "\r\n?\r\nCnvNbr=0755001\r\n?\r\n", kStandardKey);
  for (const auto& r : records)
    for (const QByteArray& v : r) f += cipherString(v, kRecordKey);
  // These 256 zero bytes and the 16 bytes of the MD5 make the 272 byte tail that other code here
  // subtracts from the file size. The MD5 covers everything before it, the zeros included.
  f += QByteArray(256, '\0');
  return f + Md5::ToBytes(Md5::Of(f));
}

// Each record lists its values in this order, and tests address them by index. Index 1 is the
// column the table lacks, so later columns sit one place further on here than in the table.
const QList<QByteArray> kNames = {"xEacNam", "xUnknown", "xEacNbr", "xTrxAmt",
                                  "xCprAct", "xTrxTxt",  "xEacBnk", "xEacCty"};

// Enough records for many batches; values of every length, empty ones, a lead byte cut at
// the end of a name, accounts with letters.
QList<QList<QByteArray>> manyRecords(int count) {
  // The records depend on nothing but the index, so a test can call this again, or with another
  // count, and get the same record for the same i.
  QList<QList<QByteArray>> out;
  for (int i = 0; i < count; ++i) {
    QByteArray name = g("张") + g(i % 2 ? "三" : "晓明");
    if (i % 97 == 0) name += "\xD5";  // older writers cut names byte by byte
    // The factor makes the accounts differ in length, from 9 digits for i = 0 to 17 for i = 19999.
    // That product is 158372081, well within an int.
    QByteArray account = "62258801" + QByteArray::number(i * 7919);
    if (i % 1013 == 0) account += "X";
    // The decimals run from 10 to 99 and so have two digits: i = 1013 gives "1013.33". The value
    // at index 4 is empty for every third record, and the last two are filled for every eighth
    // only.
    out.append({name, "unknown" + QByteArray::number(i), account,
                QByteArray::number(i % 5000) + "." + QByteArray::number(10 + i % 90),
                i % 3 ? "R" + QByteArray::number(i) : QByteArray(), g("工资"),
                i % 8 ? QByteArray() : g("中国建设银行深圳分行"),
                i % 8 ? QByteArray() : g("广东")});
  }
  return out;
}

class ParallelOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(config.isValid());
    AgreementRegistry& list = GetCnvList();
    list.Loaded = false;
    GetCnvList();
    // Registers the same agreement number and record key that payrollFile writes, so the file and
    // the list agree.
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.SetCurrent("0755001", kRecordKey);
  }
  // The list is reached through a global function and outlives the fixture, so the item added
  // above is taken out again.
  void TearDown() override { GetCnvList().Clear(); }

  // Each call uses a new number, so files of one test do not overwrite each other. The QFile
  // closes on return, which puts the bytes on disk before the caller opens the path.
  QString put(const QByteArray& bytes) {
    QString name = dir.filePath(QStringLiteral("p%1.agf").arg(++files));
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return name;
  }

  // Holds plain copies of the outcome, so two reads can be compared after their tables are gone.
  // open() fills it by position, so the order of the members matters.
  struct Opened {
    int status = 0;
    QString message;
    QByteArray amount;
    bool nonDigit = false;
    QList<QList<QByteArray>> rows;
  };

  // Reads into a table that already holds one record, as a window's table may.
  Opened open(const QString& file, int threads) {
    // The limit holds until this object leaves scope, so it has to be made before the read and
    // stay alive throughout it.
    CipherThreadLimitScope limit(threads);
    RecordTable table;
    DefineLaiPanTable(table);
    // The record held before shows whether a read leaves the table alone: one row must remain
    // after a failure or a cancel, and after a success the file's records follow it.
    table.Append();
    table.SetAsText(0, g("原有"));
    table.Post();
    StandardFormat op;
    op.ProgressDlg = &progress;
    op.FileName = file;
    op.FileKind = kPayrollData;
    op.PrimaryTable = &table;
    op.Read();
    Opened o{op.Status, op.FailMessage, op.AmountTotal.ToText(), op.NonDigitAccountSeen, {}};
    for (int r = 0; r < table.RecordCount(); ++r) {
      QList<QByteArray> row;
      for (int f = 0; f < table.FieldCount(); ++f) row.append(table.TextAt(r, f));
      o.rows.append(row);
    }
    return o;
  }

  // The row counts are asserted first, because the loop indexes both lists by the size of one.
  static void expectSame(const Opened& a, const Opened& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.message.toStdString(), b.message.toStdString());
    EXPECT_EQ(a.amount, b.amount);
    EXPECT_EQ(a.nonDigit, b.nonDigit);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (qsizetype r = 0; r < a.rows.size(); ++r) ASSERT_EQ(a.rows[r], b.rows[r]) << "row " << r;
  }

  QTemporaryDir dir;
  ConfigFolder config;
  ScriptedProgress progress;
  int files = 0;
};

TEST_F(ParallelOpenTest, ManyCoresGiveTheTableOneCoreGives) {
  const QList<QList<QByteArray>> records = manyRecords(20000);
  const QString file = put(payrollFile(kNames, records));
  const Opened one = open(file, 1);
  ASSERT_EQ(one.status, kStatusOk) << one.message.toStdString();
  ASSERT_EQ(one.rows.size(), 20001);
  // The file's values, in the file's order, after the record held before.
  RecordTable shape;
  DefineLaiPanTable(shape);
  const int unknownSkipped[] = {0, 2, 3, 4, 5, 6, 7};
  // Record 1013 has an account ending in a letter, record 96 has an empty value at index 4 but a
  // filled bank and city, and 19999 is the last. Row 0 is the record held before, hence i + 1.
  for (int i : {1, 96, 1013, 19999}) {
    const QList<QByteArray>& row = one.rows[i + 1];
    for (int c : unknownSkipped) {
      const int field = shape.FieldIndex(kNames[c]);
      ASSERT_GE(field, 0);
      const FieldDef& def = shape.Field(field);
      // Amounts are compared as values, since the table need not write them as the file does.
      // Texts are cut to the width of their field first, as the table keeps no more than that.
      if (def.type == FieldType::Currency)
        EXPECT_EQ(Currency::Parse(row[field]), Currency::Parse(records[i][c])) << i << " " << c;
      else
        EXPECT_EQ(row[field], CutToWidth(records[i][c], def.size)) << i << " " << c;
    }
  }
  EXPECT_TRUE(one.nonDigit);
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    expectSame(open(file, threads), one);
  }
}

TEST_F(ParallelOpenTest, OneProcessorAllowedStartsNoThreadsAndReadsTheSame) {
#ifdef Q_OS_LINUX
  // The mask is kept so that it can be put back; it belongs to the running thread and would
  // outlast this test.
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  // Takes the first processor the process already may use. A fixed number such as 0 could lie
  // outside the allowed set and make the call fail.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &one);
      break;
    }
  const QString file = put(payrollFile(kNames, manyRecords(6000)));
  const Opened many = open(file, 8);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int available = ParallelCipher::AvailableThreads();
  const Opened pinned = open(file, 0);
  // The mask is restored before the checks, because a failing ASSERT leaves the test at once and
  // would keep later tests on one processor.
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(available, 1);
  ASSERT_EQ(pinned.status, kStatusOk);
  expectSame(pinned, many);
#else
  GTEST_SKIP() << "processor affinity is a Linux matter here";
#endif
}

// Damage late in a large file is found after many batches were read ahead: the read fails
// with the message one core gives and leaves the table as it was.
TEST_F(ParallelOpenTest, DamageAfterManyBatchesFailsAsWithOneCore) {
  const QByteArray good = payrollFile(kNames, manyRecords(12000));
  struct Case {
    const char* what;
    std::function<QByteArray()> make;
  };
  const Case cases[] = {
      {"cut in the middle", [&] { return good.left(good.size() * 2 / 3); }},
      {"cut before the zero tail", [&] { return good.left(good.size() - 300); }},
      {"a length past the end",
       [&] {
         // Version 1 is used because the length is changed after the check value was computed. The
         // last record, 11999, has no city, so its final value is a bare 4 byte length right
         // before the 272 byte tail. It becomes 16777216, more than the bytes left.
         QByteArray b = payrollFile(kNames, manyRecords(12000), 1);
         const qsizetype at = b.size() - 272 - 4;  // the last value's length (empty)
         qToLittleEndian<qint32>(1 << 24, b.data() + at);
         return b;
       }},
      {"a value no writer makes in an unchecked file",
       [&] {
         QList<QList<QByteArray>> records = manyRecords(12000);
         // Record 9000 of 12000 lies deep in the file, so thousands of good records come before
         // the bad value. The check value is computed afterwards and fits.
         records[9000][4] = "R\x01";
         return payrollFile(kNames, records, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = put(c.make());
    const Opened one = open(file, 1);
    EXPECT_EQ(one.status, kStatusFailed);
    // Only the record held before is left; the good records ahead of the damage must not stay
    // either.
    EXPECT_EQ(one.rows.size(), 1);
    expectSame(open(file, 8), one);
  }
}

// The check value is taken on another core while the records are read; a wrong one still
// decides the outcome over whatever the records hold, and leaves nothing of the file behind.
TEST_F(ParallelOpenTest, AWrongCheckValueDecidesAsWhenTakenFirst) {
  const QByteArray good = payrollFile(kNames, manyRecords(12000));
  QByteArray flipped = good;
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
  QByteArray cut = good.left(good.size() * 2 / 3);
  // The three cases differ in where the mismatch lies: a changed byte in the content, a file whose
  // last 16 bytes are no digest, and intact content whose check value has its last bit changed.
  const QByteArray cases[] = {flipped, cut, good.left(good.size() - 1) + char(good.back() ^ 1)};
  for (const QByteArray& bytes : cases) {
    const QString file = put(bytes);
    const Opened one = open(file, 1);
    EXPECT_EQ(one.status, kStatusFailed);
    EXPECT_EQ(one.message, QString::fromUtf8("文件校验值错."));
    EXPECT_EQ(one.rows.size(), 1);
    // The total must be withdrawn along with the records, or the caller would show an amount for a
    // refused file.
    EXPECT_EQ(one.amount, "0");
    expectSame(open(file, 8), one);
  }
}

TEST_F(ParallelOpenTest, CancelWhileValuesAreDecipheredAheadLeavesTheTable) {
  const QString file = put(payrollFile(kNames, manyRecords(20000)));
  // The cancel is set on the fixture's progress object, which open() hands to the read.
  progress.CancelAfterMessages(9000);
  const Opened o = open(file, 8);
  EXPECT_EQ(o.status, kStatusCancelled);
  // A cancel is no failure, so it has its own status and brings no message.
  EXPECT_TRUE(o.message.isEmpty());
  ASSERT_EQ(o.rows.size(), 1);
  EXPECT_EQ(o.rows[0][0], g("原有"));
}

QByteArray contentOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The enciphered values of a written payroll file, one by one, deciphered alone.
QList<QByteArray> valuesOf(const QByteArray& file) {
  // Steps over the marker, the zero and the version.
  const char* p = file.constData() + 12;
  // Jumps over a length and the bytes it counts, without deciphering them.
  auto skip = [&p] { p += 4 + qFromLittleEndian<qint32>(p); };
  skip();  // agreement number
  skip();  // key field
  // Steps over the number of counts and the counts themselves: 8 bytes when there is one.
  p += 4 + 4 * qFromLittleEndian<qint32>(p);
  skip();  // layout and header
  QList<QByteArray> out;
  const StringCipher cipher(kRecordKey);
  // The values end where the 272 byte tail of zeros and MD5 begins.
  const char* end = file.constData() + file.size() - 272;
  while (p < end) {
    const qint32 n = qFromLittleEndian<qint32>(p);
    out.append(cipher.Decipher(QByteArray(p + 4, n)));
    p += 4 + n;
  }
  return out;
}

// Builds on the open tests for their registered agreement, folder and open(), so that a saved file
// can be read back with the same key.
class ParallelSaveTest : public ParallelOpenTest {
 protected:
  void fill(RecordTable& table, int count) {
    DefineLaiPanTable(table);
    const QList<QList<QByteArray>> records = manyRecords(count);
    for (const auto& r : records) {
      table.Append();
      // The file's columns less the one the table lacks.
      const int columns[] = {0, 2, 3, 4, 5, 6, 7};
      // Table field f takes record column columns[f], so field 1 takes column 2. Empty values are
      // not set at all.
      for (int f = 0; f < 7; ++f)
        if (!r[columns[f]].isEmpty()) table.SetAsText(f, r[columns[f]]);
      table.Post();
    }
  }

  // The limit covers the whole write. The number and key match the registered agreement, and the
  // failure text is copied only when the caller passes somewhere to put it.
  uint8_t save(RecordTable& table, const QString& file, int threads, QString* message = nullptr) {
    CipherThreadLimitScope limit(threads);
    StandardFormat op;
    op.ProgressDlg = &progress;
    op.FileName = file;
    op.FileKind = kPayrollData;
    op.PrimaryTable = &table;
    op.AgreementNo = "0755001";
    op.AgreementKey = kRecordKey;
    op.Write();
    if (message) *message = op.FailMessage;
    return op.Status;
  }
};

TEST_F(ParallelSaveTest, ManyCoresWriteTheBytesOneCoreWrites) {
  RecordTable table;
  fill(table, 9000);
  const QString one = dir.filePath(QStringLiteral("one.agf"));
  const QString many = dir.filePath(QStringLiteral("many.agf"));
  ASSERT_EQ(save(table, one, 1), kStatusOk);
  ASSERT_EQ(save(table, many, 8), kStatusOk);
  const QByteArray bytes = contentOf(one);
  ASSERT_EQ(contentOf(many), bytes);
  // Each value stands enciphered alone, in record order.
  const QList<QByteArray> values = valuesOf(bytes);
  // The count shows that each field of each record has its own entry, empty ones included. Field f
  // of record r is then found at r * FieldCount() + f.
  ASSERT_EQ(values.size(), qsizetype(9000) * table.FieldCount());
  for (int r : {0, 1, 4095, 8999})
    for (int f = 0; f < table.FieldCount(); ++f)
      EXPECT_EQ(values[qsizetype(r) * table.FieldCount() + f], table.TextAt(r, f)) << r << " " << f;
  // And the file opens again as the same table.
  const Opened back = open(many, 8);
  ASSERT_EQ(back.status, kStatusOk) << back.message.toStdString();
  ASSERT_EQ(back.rows.size(), 9001);
  for (int r = 0; r < 9000; r += 997)
    for (int f = 0; f < table.FieldCount(); ++f) EXPECT_EQ(back.rows[r + 1][f], table.TextAt(r, f));
}

TEST_F(ParallelSaveTest, AValueTheCipherRefusesFailsTheSaveAsWithOneCore) {
  RecordTable table;
  fill(table, 9000);
  table.MoveTo(7000);
  table.Edit();
  // The length 6 is given because the text contains a NUL: without it QByteArray would stop after
  // the five characters of "R7000". That is what the field held already, so the trailing NUL is
  // the sole change.
  table.SetAsText(3, QByteArray("R7000\0", 6));
  table.Post();
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    const QString file = dir.filePath(QStringLiteral("kept.agf"));
    {
      // The inner block closes the file before the save begins. It is written anew for each thread
      // count, so both start from the same content.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("before");
    }
    QString message;
    EXPECT_EQ(save(table, file, threads, &message), kStatusFailed);
    EXPECT_EQ(message, QStringLiteral("Error: the last char is NULL char."));
    // A failed save must leave the earlier file byte for byte, although record 7000 fails after
    // many good ones.
    EXPECT_EQ(contentOf(file), "before");
  }
}

TEST_F(ParallelSaveTest, CancelWhileRunsAreEncipheredLeavesTheTarget) {
  RecordTable table;
  fill(table, 20000);
  const QString file = dir.filePath(QStringLiteral("kept.agf"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("before");
  }
  // Set only after the table is filled and the old target written, so that the cancel concerns the
  // save alone.
  progress.CancelAfterMessages(12000);
  EXPECT_EQ(save(table, file, 8), kStatusCancelled);
  EXPECT_EQ(contentOf(file), "before");
}

}  // namespace
}  // namespace ordal
