/*
 * Checks StandardFormat, the reader and writer of the enciphered data files, against a second
 * construction of the same format made with OpenSSL. A FileLayout describes a file and build turns
 * it into bytes; a test alters the description or the finished bytes, put stores them and read
 * runs the operator over them. Writer tests go the other way: they fill a RecordTable and compare
 * the bytes written. The agreement registry is shared state: SetUp loads it empty and adds two
 * agreements, and a payroll file of this format opens only if its number and key are found there.
 */
#include "datafiles/standard_format.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/column_map.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// Enciphers the agreement number, the key field and the layout text of a built file whatever the
// agreement's own key is, and the records too when the agreement has no key. A reader therefore
// needs no registry to get as far as the number and the key.
const QByteArray kStandardKey = "Lomu7Rix";

// --- the independent construction of the format: OpenSSL DES-ECB and MD5 ------------------

QByteArray desEcb(QByteArray data, const QByteArray& key, bool encrypt) {
  // The key block starts as zeros, so a key shorter than 8 bytes is filled up with zero bytes
  // ("K3y!" becomes its 4 characters and 4 zeros), and a longer one counts only with its first 8.
  DES_cblock k = {};
  std::memcpy(k, key.constData(), size_t(std::min<qsizetype>(8, key.size())));
  DES_key_schedule schedule;
  // The unchecked call is needed because the keys are plain text: the checked one refuses a key
  // whose bytes do not have odd parity.
  DES_set_key_unchecked(&k, &schedule);
  // Zero bytes fill the last block, so 10 bytes of text become 16. Empty text needs no filling and
  // stays empty, which is why an empty value later takes nothing but its length.
  if (encrypt)
    while (data.size() % 8) data.append('\0');
  // The size is rounded down to whole blocks. After the padding above this changes nothing for
  // enciphering; when deciphering, a broken last block is dropped and not read past its end.
  QByteArray out(data.size() / 8 * 8, '\0');
  for (qsizetype i = 0; i + 8 <= data.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(const_cast<char*>(data.constData()) + i),
                    reinterpret_cast<DES_cblock*>(out.data() + i), &schedule,
                    encrypt ? DES_ENCRYPT : DES_DECRYPT);
  // The padding cannot be told from zero bytes that belong to the text, so all trailing zeros go.
  // Text that itself ends in a zero byte does not survive the round trip.
  if (!encrypt)
    while (out.endsWith('\0')) out.chop(1);
  return out;
}

// Writes the four bytes lowest first whatever the byte order of the machine, so expected files
// come out the same everywhere.
QByteArray int32le(int32_t v) {
  char b[4];
  qToLittleEndian<qint32>(v, b);
  return QByteArray(b, 4);
}

// The length in front counts the enciphered bytes, not the text: "0755001" has 7 characters, is
// stored with length 8 and takes 12 bytes in the file. Offsets worked out in the tests below rest
// on this.
QByteArray cipherString(const QByteArray& text, const QByteArray& key) {
  const QByteArray enc = desEcb(text, key, true);
  return int32le(int32_t(enc.size())) + enc;
}

// The buffer has the size of the largest digest OpenSSL knows; the size it reports back, 16 for
// MD5, decides how much is returned.
QByteArray md5(const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.constData(), size_t(data.size()), out, &size, EVP_md5(), nullptr);
  return QByteArray(reinterpret_cast<char*>(out), int(size));
}

// Describes a file before it is enciphered. names and records run in parallel by table, and the
// values of a record follow the order of that table's names. build checks none of this: the table
// count comes from names and the record counts from records, so a test that removes a table must
// remove it from both lists to keep the file consistent.
struct FileLayout {
  int kind = 0;
  int version = 2;
  QByteArray number = "0755001";
  QByteArray key;              // empty: the standard key
  bool emptyKeyField = false;  // a key field of length 0: the records stand unenciphered
  QList<QList<QByteArray>> names;
  QList<QByteArray> header;
  QList<QList<QList<QByteArray>>> records;  // table, record, value
};

// Puts the parts down in file order: signature, kind and version (12 bytes), number, key field,
// table count, one record count per table, layout text, records, 256 zero bytes, check value. No
// part has a marker, so a reader finds one only by stepping over the lengths of those before it.
QByteArray build(const FileLayout& s) {
  const QByteArray recordKey = s.key.isEmpty() ? kStandardKey : s.key;
  QByteArray f = QByteArray::fromHex("F6BAAB6F") + int32le(s.kind) + int32le(s.version);
  f += cipherString(s.number, kStandardKey);
  // Without an agreement key the standard key itself is stored in the key field. That differs from
  // a field of length 0, which means that the record values are not enciphered at all.
  f += s.emptyKeyField ? int32le(0) : cipherString(recordKey, kStandardKey);
  f += int32le(int32_t(s.names.size()));
  for (const auto& t : s.records) f += int32le(int32_t(t.size()));
  QByteArray layout;
  // A line holding only "?" closes each group of names, and one more closes the header. A payroll
  // file with two fields and one header line gives a, b, ?, CnvNbr=0755001, ?, each ended by CR
  // LF.
  for (const auto& names : s.names) layout += names.join("\r\n") + "\r\n?\r\n";
  for (const QByteArray& h : s.header) layout += h + "\r\n";
  layout += "?\r\n";
  f += cipherString(layout, kStandardKey);
  // Values follow one another with no mark between records or tables. Only the number of names in
  // a group and the record counts tell where a record or a table ends.
  for (const auto& t : s.records)
    for (const auto& r : t)
      for (const QByteArray& v : r)
        f += s.emptyKeyField ? int32le(int32_t(v.size())) + v : cipherString(v, recordKey);
  f += QByteArray(256, '\0');
  // The digest covers all bytes before it, the zero bytes included. It is added for versions 0 and
  // 1 as well, where the reader does not compare it, so a file has the same length in any version.
  return f + md5(f);
}

// A file's check value made to fit its content again.
void reseal(QByteArray& file) {
  // The file must already end in a check value, since the last 16 bytes are cut off unseen.
  // Without this step a patched file of version 2 would be refused for its check value, and the
  // rule a test is after would not be reached.
  file.chop(16);
  file += md5(file);
}

// --- fixture -------------------------------------------------------------------------------

class StandardFileTest : public ::testing::Test {
 protected:
  // The registry outlives a single test, so it is loaded anew here from the fixture's
  // configuration folder. Afterwards it holds 0755001 with a key of its own and 0755002 without
  // one; the payroll layouts below are built to match these two entries.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(config.isValid());
    AgreementRegistry& list = GetCnvList();
    // GetCnvList may hand back a list that an earlier test has loaded. Clearing the flag makes the
    // next call load again.
    list.Loaded = false;
    GetCnvList();  // an empty registry from the empty folder
    addAgreement("0755001", "K3y!");
    addAgreement("0755002", "");
  }
  // Empties the shared registry so that the agreements of one test do not decide the outcome of
  // the next. It calls GetCnvList, so a test that damages the registry file has to remove that
  // file before it ends.
  void TearDown() override { GetCnvList().Clear(); }

  // Registers an agreement with its current number and key. The entry is of the payroll kind in
  // all cases, yet withholding files under these numbers are expected to open too.
  AgreementItem& addAgreement(const QByteArray& number, const QByteArray& key) {
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.Description = g("工资");
    item.SetCurrent(number, key);
    return item;
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // What the folder holds apart from the data files the tests name: a leftover of a save.
  QStringList entries() const {
    // Hidden and system entries are asked for because a name with a leading dot would otherwise be
    // left out on Unix.
    QStringList names =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    // Only names starting with "." or "~" are kept, as left by a save that did not tidy up. A
    // leftover with an ordinary name would not show here; the test of failed writes lists the
    // whole folder for that reason.
    names.removeIf([](const QString& n) {
      return !n.startsWith(QLatin1Char('.')) && !n.startsWith(QLatin1Char('~'));
    });
    return names;
  }

  // Replaces a file of the same name, as WriteOnly truncates it, so loops may reuse one name. The
  // QFile closes when the function returns, and the bytes are on disk before the caller reads
  // them. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  QString put(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path(name);
  }

  // A file that cannot be opened gives empty content, not a failure. Callers find out by comparing
  // the bytes or by asserting a minimum size.
  static QByteArray contentOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }

  // Runs one read and hands back the operator, so that a test can examine its status, totals,
  // notices and header afterwards. It does not check the status itself, because the failure tests
  // use it as well.
  std::unique_ptr<StandardFormat> read(const QString& file, int kind, RecordTable* first,
                                       RecordTable* second = nullptr,
                                       const std::function<void(StandardFormat&)>& set = {}) {
    auto op = std::make_unique<StandardFormat>();
    op->ProgressDlg = &progress;
    op->FileName = file;
    op->FileKind = uint8_t(kind);
    op->PrimaryTable = first;
    op->SecondaryTable = second;
    // The callback comes after the fixed settings and before Read, so it can add options such as
    // ReturnAsData or override what was set above.
    if (set) set(*op);
    op->Read();
    return op;
  }

  QTemporaryDir dir;
  ConfigFolder config;
  // Shared by all reads and writes of a test: title, caption and status are those of the latest
  // run, and a cancel set on it also concerns later runs until it is reset.
  ScriptedProgress progress;
};

// Realistic values for every field of a table, record by record; one value stays empty.
void fill(RecordTable& table, int count, int seed) {
  for (int r = 0; r < count; ++r) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      const FieldDef& def = table.Field(f);
      // Leaves a text field null on a diagonal: field 4 in the first record, field 3 in the
      // second, and so on, shifted by one per record. Numeric fields are filled in any case, so
      // that amounts and dates always have a value to convert.
      if ((f + r) % 5 == 4 && def.type == FieldType::Text) continue;  // null
      switch (def.type) {
        case FieldType::Currency:
          // Record, field and seed all enter the amount, so a value landing in a wrong place is
          // noticed: seed 1, record 2, field 2 gives 100 + 74 + 2, that is 176.25.
          table.SetAsText(f, QByteArray::number(seed * 100 + r * 37 + f) + ".25");
          break;
        case FieldType::Integer:
          // Looks like a date, one day later per record. It stays a real date for up to 31
          // records; the largest fill here has 20.
          table.SetAsText(f, QByteArray::number(20250101 + r));
          break;
        case FieldType::Text:
          // Account fields get digits only, since a letter would raise the reader's warning: seed
          // 1, record 2 gives 622588011002. Text fields narrower than 6 bytes get a single letter,
          // as the numbered GBK sample takes at least 7 bytes (three characters of two bytes and
          // one digit); in wider fields that sample is cut to the field's size.
          if (def.name.toUpper().contains("EACNBR"))
            table.SetAsText(f, "62258801" + QByteArray::number(seed * 1000 + r));
          else if (def.size < 6)
            table.SetAsText(f, QByteArray(1, char('A' + (r + f) % 26)));
          else
            table.SetAsText(f, CutToWidth(ToGbk(u("张值%1号").arg(r * 7 + f)), def.size));
          break;
      }
    }
    table.Post();
  }
}

// Compares the text of the values only; whether a field is null is not examined. Two empty tables
// count as equal, which lets callers pass the second tables of one-table kinds.
void expectSameRecords(const RecordTable& a, const RecordTable& b) {
  // The counts are asserted first, so the loops do not reach past the end of the other table. A
  // failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.RecordCount(), b.RecordCount());
  ASSERT_EQ(a.FieldCount(), b.FieldCount());
  for (int r = 0; r < a.RecordCount(); ++r)
    for (int f = 0; f < a.FieldCount(); ++f)
      EXPECT_EQ(a.TextAt(r, f), b.TextAt(r, f)) << "row " << r << " field " << f;
}

// --- round trips ---------------------------------------------------------------------------

TEST_F(StandardFileTest, EveryKindRoundTrips) {
  struct Case {
    int kind;
    QByteArray number, key;
    QList<QByteArray> header;
  };
  // Kinds 0 and 1 use the two agreements registered in SetUp, one with a key and one without.
  // Number 0755009 is not registered, and its return files must open all the same. The batch data
  // case has neither number, key nor header.
  const QList<Case> cases = {
      {0, "0755001", "K3y!", {"CnvNbr=0755001", "CnvNam=" + g("工资"), "CcyNbr=10", "TtlAmt=1"}},
      {1, "0755002", "", {"CnvNbr=0755002", "TtlCnt=4"}},
      {2, "0755009", "Zk8", {"CnvNbr=0755009", "Date=202501", "PayRmk=" + g("一月")}},
      {3, "", "", {}},
      {4, "0755009", "", {"CnvNbr=0755009", "BthNbr=7", "OpnDat=46387", "OpnBrn=0755"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordTable first, second, readFirst, readSecond;
    // A second table is defined for the one-table kinds too. It stays empty, so the record sums
    // and comparisons below hold for all five kinds without a special case.
    DefineTableForKind(first, c.kind, true);
    DefineTableForKind(second, c.kind, false);
    DefineTableForKind(readFirst, c.kind, true);
    DefineTableForKind(readSecond, c.kind, false);
    fill(first, 4, 1);
    if (TableCountOf(c.kind) == 2) fill(second, 3, 2);
    const QString file = path("f." + ExtensionOf(c.kind));

    StandardFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileName = file;
    writer.FileKind = uint8_t(c.kind);
    writer.PrimaryTable = &first;
    writer.SecondaryTable = TableCountOf(c.kind) == 2 ? &second : nullptr;
    writer.AgreementNo = c.number;
    writer.AgreementKey = c.key;
    for (const QByteArray& h : c.header) writer.HeaderValues().AddLine(h);
    writer.Write();
    ASSERT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();
    // 4 records for a kind with one table, 4 + 3 = 7 for a kind with two.
    EXPECT_EQ(writer.RecordTotal, first.RecordCount() + second.RecordCount());
    EXPECT_EQ(entries(), QStringList{}) << "nothing but the written files";

    const QByteArray bytes = contentOf(file);
    // The zero bytes and the check value alone take 256 + 16 = 272 bytes. Beyond that size the
    // slices taken below lie inside the file.
    ASSERT_GT(bytes.size(), 300);
    EXPECT_EQ(bytes.right(16), md5(bytes.left(bytes.size() - 16)));
    EXPECT_EQ(bytes.mid(bytes.size() - 272, 256), QByteArray(256, '\0'));
    EXPECT_EQ(bytes.left(12), QByteArray::fromHex("F6BAAB6F") + int32le(c.kind) + int32le(2));

    auto op = read(file, c.kind, &readFirst, TableCountOf(c.kind) == 2 ? &readSecond : nullptr);
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(op->AgreementNo, c.number);
    EXPECT_EQ(op->AgreementKey, c.key);
    // The two keys differ for an agreement without a key: AgreementKey stays empty, while
    // RecordKey names the standard key that the records were enciphered with.
    EXPECT_EQ(op->RecordKey, c.key.isEmpty() ? kStandardKey : c.key);
    EXPECT_EQ(op->FileVersion, 2);
    // Lines are asked for only if the operator has header values; a batch data file without a
    // header leaves it with none, and the result then counts as an empty list.
    EXPECT_EQ(op->HasHeaderValues() ? op->HeaderValues().Lines() : QList<QByteArray>(), c.header);
    QList<QByteArray> names;
    LoadLayoutFieldNames(c.kind, true, names);
    EXPECT_EQ(op->PrimaryFields(), names);
    expectSameRecords(first, readFirst);
    expectSameRecords(second, readSecond);
    EXPECT_EQ(op->RecordTotal, writer.RecordTotal);
    EXPECT_EQ(progress.Title(), u("从文件读取"));
    EXPECT_EQ(progress.Caption(), file);
  }
}

// The writer's bytes equal a construction of the format made here with OpenSSL, and the
// records decipher with OpenSSL.
TEST_F(StandardFileTest, PayrollFileMatchesIndependentConstruction) {
  RecordTable table;
  DefineLaiPanTable(table);
  const QList<QList<QByteArray>> rows = {
      {g("张三"), "6225880112345678", "1234.5", "R1", g("工资"), "", ""},
      {g("李四"), "6225880187654321", "0.01", "", "", g("某某银行"), g("深圳")},
  };
  for (const auto& row : rows) {
    table.Append();
    // Empty strings are not set, so these fields stay null in the table. The built file has them
    // as empty values, and the writer must store a null in the same way.
    for (int f = 0; f < row.size(); ++f)
      if (!row[f].isEmpty()) table.SetAsText(f, row[f]);
    table.Post();
  }
  // The total agrees with the rows, 1234.5 + 0.01 = 1234.51, and the count with their number. The
  // lines must reach the file in this order and unchanged.
  const QList<QByteArray> header = {"CnvNbr=1234567890", "TtlAmt=1234.51", "TtlCnt=2",
                                    "TimeStamp={0F8FAD5B-D9CB-469F-A165-70867728950E}"};
  addAgreement("1234567890", "Ab3$");

  StandardFormat writer;
  writer.ProgressDlg = &progress;
  writer.FileName = path("pay.agf");
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.AgreementNo = "1234567890";
  writer.AgreementKey = "Ab3$";
  for (const QByteArray& h : header) writer.HeaderValues().AddLine(h);
  writer.Write();
  ASSERT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();
  EXPECT_EQ(progress.Title(), u("写入文件"));

  FileLayout layout;
  layout.number = "1234567890";
  layout.key = "Ab3$";
  // The names are spelled out and not loaded from the program's own tables, so a change to a name
  // or to the order there makes this test fail.
  layout.names = {{"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct", "xTrxTxt", "xEacBnk", "xEacCty"}};
  layout.header = header;
  layout.records = {rows};
  const QByteArray file = contentOf(writer.FileName);
  // Hex text keeps a difference readable in the test log.
  EXPECT_EQ(file.toHex(), build(layout).toHex());

  // A 10-character agreement number takes 4 + 16 bytes; an empty value takes 4.
  EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 12), 16);
  // The number's length stands at 12, its 16 bytes at 16 to 31, the key's length at 32 and its 8
  // bytes at 36 to 43. The table count therefore follows at 44, where the walk below starts.
  EXPECT_EQ(desEcb(file.mid(16, 16), kStandardKey, false), "1234567890");
  EXPECT_EQ(desEcb(file.mid(36, 8), kStandardKey, false), "Ab3$");

  // Walk the records with OpenSSL.
  qsizetype at = 44;
  EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + at), 1);  // T
  EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + at + 4), 2);
  at += 8;
  // The length counts enciphered bytes, so adding it with its own 4 bytes leads straight to the
  // first record value, whatever the text says.
  at += 4 + qFromLittleEndian<qint32>(file.constData() + at);  // layout text
  for (const auto& row : rows) {
    for (const QByteArray& v : row) {
      // An empty value has length 0: nothing is deciphered, the comparison is with an empty
      // string, and the walk moves on by 4 bytes.
      const qint32 n = qFromLittleEndian<qint32>(file.constData() + at);
      EXPECT_EQ(desEcb(file.mid(at + 4, n), "Ab3$", false), v);
      at += 4 + n;
    }
  }
  // The last value must end exactly where the 272 bytes of the tail begin, which shows that
  // nothing else stands between them.
  EXPECT_EQ(at, file.size() - 272);
}

// The two-table kinds and the batch kind byte for byte: T, the counts of both tables (0 for
// an absent one), both field-name groups, the header and the records under the standard key.
TEST_F(StandardFileTest, OtherKindsMatchIndependentConstruction) {
  struct Case {
    int kind;
    bool secondGiven;
    QList<QList<QByteArray>> names;  // as the format fixes them
    QList<QByteArray> header;
  };
  // The last two cases are of one kind, with and without the second table. An absent table still
  // has its group of names in the layout text and a record count of 0; only its records are
  // missing.
  const QList<Case> cases = {
      {kPayrollReturn,
       true,
       {{"zEacNam", "zEacNbr", "zTrxAmt", "zCprAct", "zTrxTxt", "zEacBnk", "zEacCty"},
        {"zEacNam", "zEacNbr", "zTrxAmt", "zCprAmt", "zCprAct", "zErrTxt", "zTrxTxt", "zEacBnk",
         "zEacCty"}},
       {"CnvNbr=0755009", "CcyNbr=10", "Date=2025/01", "PayRmk=" + g("一月")}},
      {kBatchData,
       false,
       {{"XCNRCOD", "XCTFTYP", "XCTFIDC", "XCLTNAM", "XCLTGND", "XCLTEML", "XTRXAMT", "XCLTMBL",
         "XVCTCOD", "XISUDAT", "XVALDAT", "XOTCFLG", "XFTCCNR", "XFTCIDN", "XBTHCNR", "XBTHDAT",
         "XLSTNAM", "XFSTNAM", "XADRCNR", "XADRPVC", "XADRCTY", "XADRDTL", "XNIDRSN"}},
       {}},
      {kBatchReturn,
       true,
       {{"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr"},
        {"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr", "zErrTxt"}},
       {"CnvNbr=0755009", "BthNbr=7", "OpnDat=46387", "OpnBrn=0755"}},
      {kBatchReturn,
       false,
       {{"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr"},
        {"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr", "zErrTxt"}},
       {"CnvNbr=0755009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordTable first, second;
    DefineTableForKind(first, c.kind, true);
    DefineTableForKind(second, c.kind, false);
    fill(first, 2, 3);
    fill(second, 3, 5);
    FileLayout layout;
    layout.kind = c.kind;
    layout.number = c.kind == kBatchData ? "" : "0755009";
    layout.names = c.names;
    layout.header = c.header;
    // A null second entry stands for an absent table. The loops below then give it an empty list
    // of records, which build writes as count 0.
    RecordTable* tables[2] = {&first, c.secondGiven ? &second : nullptr};
    for (int t = 0; t < c.names.size(); ++t) {
      QList<QList<QByteArray>> records;
      for (int r = 0; tables[t] && r < tables[t]->RecordCount(); ++r) {
        QList<QByteArray> values;
        // Values are fetched by name because the file follows the order of the group of names,
        // which need not be the order of the fields in the table.
        for (const QByteArray& name : c.names[t])
          values.append(tables[t]->TextAt(r, tables[t]->FieldIndex(name)));
        records.append(values);
      }
      layout.records.append(records);
    }

    StandardFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileName = path("k." + ExtensionOf(c.kind));
    writer.FileKind = uint8_t(c.kind);
    writer.PrimaryTable = &first;
    writer.SecondaryTable = tables[1];
    // The key is not set in either the writer or the layout, so both sides must fall back on the
    // standard key, in the key field and in the records alike.
    writer.AgreementNo = layout.number;
    for (const QByteArray& h : c.header) writer.HeaderValues().AddLine(h);
    writer.Write();
    ASSERT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();
    EXPECT_EQ(contentOf(writer.FileName).toHex(), build(layout).toHex());
  }
}

TEST_F(StandardFileTest, FileWithoutAgreementKeyUsesStandardKey) {
  FileLayout layout;
  layout.number = "0755002";
  // Three of the table's fields are enough: a file need not name all of them.
  layout.names = {{"xEacNam", "xEacNbr", "xTrxAmt"}};
  layout.records = {{{g("王五"), "62", "10"}}};
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(put("a.agf", build(layout)), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  // The file holds the standard key in its key field, but the reader must not report this as the
  // agreement's own key.
  EXPECT_TRUE(op->AgreementKey.isEmpty());
  EXPECT_EQ(op->RecordKey, kStandardKey);
  EXPECT_EQ(table.TextAt(0, 0), g("王五"));
  EXPECT_EQ(op->AmountTotal, Currency::FromUnits(10));
}

// --- the reader's rules --------------------------------------------------------------------

TEST_F(StandardFileTest, ValuesAreNormalisedCutAndChecked) {
  FileLayout layout;
  // One name differs in case from the table's and one is unknown to it. The value under the
  // unknown name must be stepped over without failing the read.
  layout.names = {{"xEacNam", "xEacNbr", "xTrxAmt", "XCPRACT", "nosuchfield"}};
  // 33 characters of two bytes are 66 bytes in GBK. The field keeps 62 of them, that is 31 whole
  // characters.
  const QByteArray longName =
      g("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三");
  layout.records = {
      {{g("张三，李四"), "6225A", "1.5", "ref", "x"}, {longName, "62 ", "-2.25", "", ""}}};
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(put("a.agf", build(layout)), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  // The full-width comma in a name becomes a dot in payroll data. In batch data the same comma
  // becomes a middle dot, as the next test expects.
  EXPECT_EQ(table.TextAt(0, 0), g("张三.李四"));
  EXPECT_EQ(table.TextAt(0, 1), "6225A");
  EXPECT_EQ(table.TextAt(0, 3), "ref");  // names compare without regard to case
  EXPECT_EQ(table.TextAt(1, 0), longName.left(62));
  // An empty value in the file arrives as null and not as an empty text.
  EXPECT_TRUE(table.IsNullAt(1, 3));
  EXPECT_TRUE(op->NonDigitAccountSeen);
  // The raw value counts ten-thousandths: 1.5 - 2.25 = -0.75, which is -7500.
  EXPECT_EQ(op->AmountTotal, Currency::FromRaw(-7500));
  // The reader tells nobody; the warning is the caller's to show.
  ASSERT_EQ(op->Notices.size(), 1);
  EXPECT_EQ(op->Notices[0].Text, u("账号字段有非数字字符，请检查标记为红色的记录."));
  EXPECT_EQ(op->Notices[0].Kind, MsgKind::Warning);
}

TEST_F(StandardFileTest, OldBatchDateNamesAreRenamed) {
  FileLayout layout;
  layout.kind = kBatchData;
  // The last name is an old one in lower case. It has to stay as it is: renaming looks for the
  // exact capitals, although the matching of names to table fields ignores case.
  layout.names = {{"XCLTNAM", "XSGNDAT", "XEXPDAT", "xsgndat"}};
  layout.records = {{{g("约翰，史密斯"), "20200115", "20300115", "1"}}};
  RecordTable table;
  DefineBatchLaiPanTable(table);
  auto op = read(put("b.btk", build(layout)), kBatchData, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(op->PrimaryFields(), (QList<QByteArray>{"XCLTNAM", "XISUDAT", "XVALDAT", "xsgndat"}));
  // The 1 given under the lower-case name must not have overwritten the date taken from XSGNDAT.
  EXPECT_EQ(table.AsInteger(table.FieldIndex("XISUDAT")), 20200115);
  EXPECT_EQ(table.AsInteger(table.FieldIndex("XVALDAT")), 20300115);
  EXPECT_EQ(table.AsText(table.FieldIndex("XCLTNAM")), g("约翰·史密斯"));
  EXPECT_FALSE(op->HasHeaderValues());

  // Header values held before the read are cleared by a file without any.
  RecordTable again;
  DefineBatchLaiPanTable(again);
  // The callback plants a header line before the read. It must not survive a file whose own header
  // is empty, or an operator used before would mix old values into new data.
  op = read(path("b.btk"), kBatchData, &again, nullptr,
            [](StandardFormat& o) { o.HeaderValues().AddLine("Old=1"); });
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_TRUE(op->HeaderValues().IsEmpty());
}

// A payroll return: two succeeded records, three failed ones.
FileLayout returnLayout() {
  // The failed records stand for three situations, given as amount and original: 0 of 150 (nothing
  // paid), 150 with original 0 (no original recorded) and 30 of 100 (partly paid). The last of
  // them also has a letter in its account number. Several tests below depend on these figures and
  // on the two groups of names.
  FileLayout layout;
  layout.kind = kPayrollReturn;
  layout.number = "0799999";  // not registered: return files are not checked
  layout.key = "Rk";
  layout.names = {{"zEacNam", "zEacNbr", "zTrxAmt", "zCprAct", "zTrxTxt", "zEacBnk", "zEacCty"},
                  {"zEacNam", "zEacNbr", "zTrxAmt", "zCprAmt", "zCprAct", "zErrTxt", "zTrxTxt",
                   "zEacBnk", "zEacCty"}};
  layout.header = {"CnvNbr=0799999", "CcyNbr=10", "Date=202501"};
  layout.records = {
      {{g("甲"), "1001", "100", "", "", "", ""}, {g("乙"), "1002", "20.5", "", "", "", ""}},
      {{g("丙"), "2001", "0", "150", "", g("户名不符"), "", "", ""},
       {g("丁"), "2002", "150", "0", "", g("余额不足"), "", "", ""},
       {g("戊"), "2003A", "30", "100", "", g("部分成功"), "", "", ""}}};
  return layout;
}

TEST_F(StandardFileTest, ReturnWindowShowsAmountAsOriginal) {
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  auto op = read(put("r.agh", build(returnLayout())), kPayrollReturn, &succeeded, &failed);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(failed.RecordCount(), 3);
  const int trx = failed.FieldIndex("zTrxAmt"), cpr = failed.FieldIndex("zCprAmt");
  // Amount 150 with original 0 shows original 150, amount 0.
  EXPECT_EQ(failed.TextAt(1, cpr), "150");
  EXPECT_EQ(failed.TextAt(1, trx), "0");
  EXPECT_EQ(failed.TextAt(0, trx), "0");
  EXPECT_EQ(failed.TextAt(0, cpr), "150");
  EXPECT_EQ(failed.TextAt(2, trx), "30");
  // AmountTotal covers the succeeded table only: 100 + 20.5 = 120.5. The other two come from the
  // failed table after the swap in its second record: 0 + 0 + 30 paid, and 150 + 150 + 100 = 400
  // asked for.
  EXPECT_EQ(op->AmountTotal, Currency::FromRaw(1205000));
  EXPECT_EQ(op->TransactedTotal, Currency::FromUnits(30));
  EXPECT_EQ(op->OriginalTotal, Currency::FromUnits(400));
  EXPECT_FALSE(op->NonDigitAccountSeen);  // return files are not checked for non-digits
}

TEST_F(StandardFileTest, ReturnAsDataTakesTheChosenPart) {
  const QString file = put("r.agh", build(returnLayout()));
  struct Case {
    int part;
    QList<QByteArray> names;
    QList<QByteArray> amounts;
    Currency amountTotal, transacted;
  };
  // In this mode the sum of the failed part goes into TransactedTotal and not into AmountTotal:
  // 150 + 150 + 70 = 370, where 70 is 100 less the 30 already paid. With both parts taken, the two
  // sums stay apart.
  const QList<Case> cases = {
      {kReturnSucceeded, {g("甲"), g("乙")}, {"100", "20.5"}, Currency::FromRaw(1205000), {}},
      // 戊 was paid 30 of 100: what is still owed, 70, is asked for again.
      {kReturnFailed,
       {g("丙"), g("丁"), g("戊")},
       {"150", "150", "70"},
       {},
       Currency::FromUnits(370)},
      {kReturnAll,
       {g("甲"), g("乙"), g("丙"), g("丁"), g("戊")},
       {"100", "20.5", "150", "150", "70"},
       Currency::FromRaw(1205000),
       Currency::FromUnits(370)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    RecordTable data;
    DefineLaiPanTable(data);
    // Two records are there beforehand. Import must add behind them, so the checks below start at
    // index 2.
    fill(data, 2, 9);
    // Both parts go into one table, which is passed as first and as second. With kReturnAll the
    // succeeded records must come before the failed ones.
    auto op = read(file, kPayrollReturn, &data, &data, [&](StandardFormat& o) {
      o.ReturnAsData = true;
      o.ReturnPart = c.part;
    });
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    ASSERT_EQ(data.RecordCount(), 2 + c.names.size());
    for (int i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(data.TextAt(2 + i, data.FieldIndex("xEacNam")), c.names[i]);
      EXPECT_EQ(data.TextAt(2 + i, data.FieldIndex("xTrxAmt")), c.amounts[i]);
    }
    EXPECT_EQ(op->RecordTotal, c.names.size());
    EXPECT_EQ(op->AmountTotal, c.amountTotal);
    EXPECT_EQ(op->TransactedTotal, c.transacted);
    // The failed part holds an account with a letter, and import mode checks accounts.
    EXPECT_EQ(op->NonDigitAccountSeen, c.part != kReturnSucceeded);
  }
}

TEST_F(StandardFileTest, BatchReturnAsDataNamesTurnToData) {
  FileLayout layout;
  layout.kind = kBatchReturn;
  layout.names = {{"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr"},
                  {"zCltNam", "zCtfIdc", "zEacNbr", "zPsbNbr", "zErrTxt"}};
  // One record in each part. Only the succeeded one is asked for, so a second record in the result
  // would mean that the choice was ignored.
  layout.records = {{{g("甲"), "4403", "6225", "P1"}}, {{g("乙"), "4404", "", "", g("失败")}}};
  RecordTable data;
  DefineLaiPanTable(data);
  auto op = read(put("b.bth", build(layout)), kBatchReturn, &data, &data, [](StandardFormat& o) {
    o.ReturnAsData = true;
    o.ReturnPart = kReturnSucceeded;
  });
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 1);
  // The return file calls these fields zEacNbr and zCltNam, while the receiving table has the
  // payroll names. The account keeps its name but for the first letter; the client name has to be
  // mapped to xEacNam.
  EXPECT_EQ(data.TextAt(0, data.FieldIndex("xEacNbr")), "6225");
  EXPECT_EQ(data.TextAt(0, data.FieldIndex("xEacNam")), g("甲"));
}

// --- failures ------------------------------------------------------------------------------

FileLayout payrollLayout() {
  // Number and key are those registered in SetUp, so the file opens as it stands, and a test can
  // attribute a refusal to the one thing it changed.
  FileLayout layout;
  layout.number = "0755001";
  layout.key = "K3y!";
  layout.names = {{"xEacNam", "xEacNbr", "xTrxAmt"}};
  layout.header = {"CnvNbr=0755001", "TtlAmt=3"};
  layout.records = {{{g("甲"), "1", "1"}, {g("乙"), "2", "2"}}};
  return layout;
}

TEST_F(StandardFileTest, FailureTable) {
  // kind is what the reader is asked for, which may differ from the kind in the file. A null
  // message marks the case whose text is only searched for the offending value.
  struct Case {
    const char* what;
    std::function<QByteArray()> file;
    int kind;
    const char* message;
  };
  const QList<Case> cases = {
      {"signature",
       [] {
         QByteArray f = build(payrollLayout());
         f[0] = 'X';
         return f;
       },
       0, "该文件不是合法文件，或文件损坏"},
      {"withholding as payroll",
       [] {
         FileLayout s = payrollLayout();
         s.kind = 1;
         return build(s);
       },
       0, "文件类型不匹配，或文件损坏."},
      {"changed byte",
       [] {
         QByteArray f = build(payrollLayout());
         // Byte 60 lies in the enciphered layout text: 12 + 12 + 12 + 4 + 4 bytes put the length
         // of that text at 44 and its start at 48. The file is not resealed, so the check value
         // has to give the change away.
         f[60] = char(f[60] ^ 1);
         return f;
       },
       0, "文件校验值错."},
      {"check value",
       [] {
         QByteArray f = build(payrollLayout());
         f[f.size() - 1] = char(f[f.size() - 1] ^ 0x80);
         return f;
       },
       0, "文件校验值错."},
      {"number unknown",
       [] {
         FileLayout s = payrollLayout();
         s.number = "0755404";
         return build(s);
       },
       0, "文件中协议号不匹配，或文件损坏."},
      {"key unknown",
       [] {
         FileLayout s = payrollLayout();
         s.key = "Other";
         return build(s);
       },
       0, "文件中密钥不匹配，或文件损坏."},
      {"key of another agreement",
       [] {
         FileLayout s = payrollLayout();
         // Both the number and the key are registered, but under different agreements. They must
         // belong to the same one.
         s.number = "0755002";
         return build(s);
       },
       0, "文件中密钥不匹配，或文件损坏."},
      {"kind outside 0..4",
       [] {
         FileLayout s = payrollLayout();
         // File and caller agree on 5, so the comparison of kinds passes and the range of known
         // kinds decides.
         s.kind = 5;
         return build(s);
       },
       5, "文件类型未知."},
      {"amount does not convert",
       [] {
         FileLayout s = payrollLayout();
         // The unconvertible amount comes in the third record, when two have already been read.
         // These must be taken back as well.
         s.records[0].append({g("丙"), "3", "1,5"});
         return build(s);
       },
       0, nullptr},
      {"total out of range",
       [] {
         FileLayout s = payrollLayout();
         // Each amount still fits a 64-bit count of ten-thousandths, whose limit is
         // 922337203685477.5807; their sum does not.
         s.records[0] = {{g("甲"), "1", "922337203685477"}, {g("乙"), "2", "922337203685477"}};
         return build(s);
       },
       0, "金额合计超出范围."},
      {"too many tables",
       [] {
         FileLayout s = payrollLayout();
         // Names and records are doubled together, so the file is consistent in itself and fails
         // only because a payroll file has a single table.
         s.names.append(s.names[0]);
         s.records.append(s.records[0]);
         return build(s);
       },
       0, "该文件不是合法文件，或文件损坏"},
      {"missing field-name group",
       [] {
         FileLayout s = returnLayout();
         QByteArray f = build(s);
         // Re-encipher the layout text without its second group.
         FileLayout t = s;
         t.names.removeLast();
         t.header.clear();
         // One group of names and its closing "?", with neither the second group nor a header,
         // although the table count in front still says 2.
         QByteArray layout = t.names[0].join("\r\n") + "\r\n?\r\n";
         const qsizetype at = 12 + 12 + 12 + 4 + 8;  // after number, key, T and two counts
         const qint32 n = qFromLittleEndian<qint32>(f.constData() + at);
         // Replaces the old length together with the old text, 4 + n bytes, so the records behind
         // it stay in step with the new text.
         f.replace(at, 4 + n, cipherString(layout, kStandardKey));
         // Needed to get past the check value; otherwise the missing group would not be looked at.
         reseal(f);
         return f;
       },
       2, "该文件不是合法文件，或文件损坏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table, second;
    // No tables are defined for kind 5, so the case with the unknown kind borrows those of kind 0.
    DefineTableForKind(table, c.kind == 5 ? 0 : c.kind, true);
    DefineTableForKind(second, c.kind == 5 ? 0 : c.kind, false);
    fill(table, 3, 4);
    const QString file = put(QStringLiteral("f.dat"), c.file());
    auto op = read(file, c.kind, &table, &second);
    EXPECT_EQ(op->Status, kStatusFailed);
    if (c.message)
      EXPECT_EQ(op->FailMessage, u(c.message));
    else
      EXPECT_TRUE(op->FailMessage.contains(u("1,5"))) << op->FailMessage.toStdString();
    EXPECT_EQ(progress.Status(), op->FailMessage);
    // The three records from before are still there and none was added: a failed read has to take
    // back what it had appended. The table must also be out of its edit state, so that the caller
    // can go on using it.
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(second.RecordCount(), 0);
    EXPECT_EQ(table.State(), TableState::Browse);
  }
}

TEST_F(StandardFileTest, EveryChangedByteAfterTheVersionIsDetected) {
  const QByteArray good = build(payrollLayout());
  // The 12 bytes before this hold signature, kind and version, which are judged with messages of
  // their own. From here on a change may hit a length or a count, and the message must still be
  // that of the check value. So the check comes before any of these numbers is used.
  for (qsizetype at = 12; at < good.size(); ++at) {
    QByteArray f = good;
    // XOR with a value other than 0 changes the byte whatever it was.
    f[at] = char(f[at] ^ 0x21);
    RecordTable table;
    DefineLaiPanTable(table);
    auto op = read(put("x.agf", f), 0, &table);
    ASSERT_EQ(op->FailMessage, u("文件校验值错.")) << at;
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

// Files of versions 0 and 1 carry no check value: a change of their last 16 bytes goes
// unnoticed, while the zero bytes before them must be zero.
TEST_F(StandardFileTest, VersionOneTailIsNotChecked) {
  FileLayout layout = payrollLayout();
  layout.version = 1;
  QByteArray f = build(layout);
  // The third byte from the end lies within the last 16.
  f[f.size() - 3] = char(f[f.size() - 3] ^ 0x10);
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(put("v1.agf", f), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(op->FileVersion, 1);
  EXPECT_EQ(table.RecordCount(), 2);

  // 100 bytes from the end falls in the zero bytes, which run from 272 to 17 bytes before the end.
  // The change made to the tail above is still in the file, but that one is tolerated.
  f[f.size() - 100] = 'Z';  // in the zero bytes
  RecordTable zeros;
  DefineLaiPanTable(zeros);
  op = read(put("v1z.agf", f), 0, &zeros);
  EXPECT_EQ(op->FailMessage, u("该文件不是合法文件，或文件损坏"));
  EXPECT_EQ(zeros.RecordCount(), 0);

  layout.version = 2;
  f = build(layout);
  // The same damage under version 2 gets the other message, because the check value is compared
  // before the zero bytes are looked at.
  f[f.size() - 100] = 'Z';
  RecordTable other;
  DefineLaiPanTable(other);
  op = read(put("v2.agf", f), 0, &other);
  EXPECT_EQ(op->FailMessage, u("文件校验值错."));
}

// The records of a table as a file of the format holds them: one value per name.
QList<QList<QByteArray>> valuesOf(const RecordTable& table, const QList<QByteArray>& names) {
  // A null field gives an empty value, as the writer would store it.
  QList<QList<QByteArray>> records;
  for (int r = 0; r < table.RecordCount(); ++r) {
    QList<QByteArray> values;
    for (const QByteArray& name : names) values.append(table.TextAt(r, table.FieldIndex(name)));
    records.append(values);
  }
  return records;
}

// A file of an older version as its writers made it, with the kind's canonical layout and
// records filled in `first` and `second`; its last 16 bytes are no check value.
FileLayout oldLayout(int kind, int version, RecordTable& first, RecordTable& second) {
  // Both tables are defined and filled here, so callers pass them undefined and later compare them
  // with what was read. The contents depend on the kind alone: a call for another version gives
  // the same records, on which the test of damaged files relies.
  DefineTableForKind(first, kind, true);
  DefineTableForKind(second, kind, false);
  fill(first, 4, kind + 1);
  FileLayout layout;
  layout.kind = kind;
  layout.version = version;
  layout.number = kind == kBatchData ? "" : "0755001";
  // Withholding and batch data go without a key. The withholding file still names 0755001, which
  // is registered with one, and is expected to open.
  layout.key = kind == kWithholdingData || kind == kBatchData ? "" : "K3y!";
  QList<QByteArray> names;
  LoadLayoutFieldNames(kind, true, names);
  layout.names = {names};
  layout.records = {valuesOf(first, names)};
  // For a kind with one table, second stays defined but empty, and the file gets a single group of
  // names.
  if (TableCountOf(kind) == 2) {
    fill(second, 3, kind + 7);
    LoadLayoutFieldNames(kind, false, names);
    layout.names.append(names);
    layout.records.append(valuesOf(second, names));
  }
  // The tab inside a header value is deliberate: older files may hold it, and the check for
  // control characters must let it pass.
  if (kind != kBatchData) layout.header = {"CnvNbr=0755001", "PayRmk=" + g("一月\t工资")};
  return layout;
}

QByteArray withTail(QByteArray file, const QByteArray& tail) {
  // The tail has to be 16 bytes long for the file to keep its length.
  file.chop(16);
  return file + tail;
}

TEST_F(StandardFileTest, OldVersionFilesOfEveryKindRead) {
  addAgreement("0755003", "");
  for (int version : {0, 1}) {
    for (int kind = 0; kind <= 4; ++kind) {
      SCOPED_TRACE(QStringLiteral("version %1 kind %2").arg(version).arg(kind).toStdString());
      RecordTable first, second;
      FileLayout layout = oldLayout(kind, version, first, second);
      // These are the oddities an older file may hold without being taken for damaged. A lead byte
      // on its own is accepted at the end of a value; in the middle, before a blank, it is
      // refused, as the structure table further down shows. The same record is added to the
      // expected table, since the values must arrive unchanged.
      if (kind == kPayrollData) {
        // A remark with a tab and a line break, a name its writer cut after a lead byte.
        layout.records[0].append(
            {g("张三") + g("李").left(1), "6225", "12.5", "", "a\tb\r\nc", "", ""});
        first.Append();
        first.SetAsText(0, layout.records[0].last()[0]);
        first.SetAsText(1, "6225");
        first.SetAsText(2, "12.5");
        first.SetAsText(4, "a\tb\r\nc");
        first.Post();
      }
      RecordTable a, b;
      DefineTableForKind(a, kind, true);
      DefineTableForKind(b, kind, false);
      const QString file =
          put("old." + ExtensionOf(kind), withTail(build(layout), "not a check val."));
      auto op = read(file, kind, &a, TableCountOf(kind) == 2 ? &b : nullptr);
      ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
      EXPECT_EQ(op->FileVersion, version);
      EXPECT_EQ(op->AgreementNo, layout.number);
      EXPECT_EQ(op->AgreementKey, layout.key);
      EXPECT_EQ(op->HasHeaderValues() ? op->HeaderValues().Lines() : QList<QByteArray>(),
                layout.header);
      expectSameRecords(first, a);
      if (TableCountOf(kind) == 2) expectSameRecords(second, b);
    }
  }
  // Values that stand unenciphered, after a key field of length 0.
  FileLayout plain = returnLayout();
  // Covers the path where an older file has no enciphering to test: the length field gives the
  // plain size and need not be a multiple of 8.
  plain.version = 1;
  plain.emptyKeyField = true;
  RecordTable s, f;
  DefineHuiPanTable(s, true);
  DefineHuiPanTable(f, false);
  auto op = read(put("plain.agh", build(plain)), kPayrollReturn, &s, &f);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(f.TextAt(2, f.FieldIndex("zErrTxt")), g("部分成功"));
}

// Where a value of an older file starts: the offset of its 4-byte length.
qsizetype valueOffset(const QByteArray& file, int value) {
  // Steps through the file by its own lengths, so it needs an undamaged one. Values are counted
  // from 0 through all records and on into the second table.
  qsizetype at = 12;
  auto skip = [&] { at += 4 + qFromLittleEndian<qint32>(file.constData() + at); };
  skip();  // agreement number
  skip();  // key field
  // Passes the table count and as many record counts: 8 bytes for one table, 12 for two.
  at += 4 + 4 * qFromLittleEndian<qint32>(file.constData() + at);
  skip();  // layout and header
  for (int v = 0; v < value; ++v) skip();
  return at;
}

// Without a check value, a file of version 0 or 1 must show the structure its writers gave
// it, every text well-formed, or it is damaged.
TEST_F(StandardFileTest, DamagedOldVersionFilesAreRefused) {
  const QString damaged = u("该文件不是合法文件，或文件损坏");
  struct Case {
    const char* what;
    int kind;
    std::function<QByteArray(const QByteArray& genuine)> change;
    QString message;
  };
  // Overwrites the version field in place. The check value is left as it was and no longer fits,
  // which the reader of versions 0 and 1 must not mind.
  auto version = [](QByteArray f, int v) {
    qToLittleEndian<qint32>(v, f.data() + 8);
    return f;
  };
  auto flip = [](QByteArray f, qsizetype at, char bits) {
    f[at] = char(f[at] ^ bits);
    return f;
  };
  // Signature and kind remain; the version becomes 0, and number, key field and table count are
  // empty or 0. The kinds that look up the agreement stumble over the empty number, the others
  // over the structure.
  auto zeroed = [](const QByteArray& f) { return f.left(8) + QByteArray(f.size() - 8, '\0'); };
  // Offsets are taken from the genuine file. Size - 17 is the last zero byte before the tail.
  // Flipping 0x18 turns a length of 8 into 16, so the name swallows the length and first bytes of
  // the next value. 20 bytes before the first value is inside the layout text. Value 4 of a batch
  // return is the second record's name, as its first table has four fields. A changed enciphered
  // byte garbles its whole 8-byte block, and the result has to be recognised as malformed text.
  const QList<Case> cases = {
      {"zeroed after the kind", kPayrollData, zeroed, u("文件中协议号不匹配，或文件损坏.")},
      {"zeroed after the kind", kWithholdingData, zeroed, u("文件中协议号不匹配，或文件损坏.")},
      {"zeroed after the kind", kPayrollReturn, zeroed, damaged},
      {"zeroed after the kind", kBatchData, zeroed, damaged},
      {"zeroed after the kind", kBatchReturn, zeroed, damaged},
      {"zero bytes after the records", kPayrollReturn,
       [&](const QByteArray& f) { return flip(f, f.size() - 17, 1); }, damaged},
      {"bytes after the tail", kBatchData,
       [](const QByteArray& f) { return f + QByteArray(16, '\0'); }, damaged},
      {"no tail", kBatchReturn, [](const QByteArray& f) { return f.chopped(16); }, damaged},
      {"a length not a multiple of 8", kPayrollReturn,
       [&](const QByteArray& f) { return flip(f, valueOffset(f, 3), 1); }, damaged},
      {"a length one block longer", kBatchReturn,
       [&](const QByteArray& f) { return flip(f, valueOffset(f, 0), 0x18); }, damaged},
      {"a changed byte in the layout text", kPayrollReturn,
       [&](const QByteArray& f) { return flip(f, valueOffset(f, 0) - 20, 4); }, damaged},
      {"a changed byte in an account", kPayrollData,
       [&](const QByteArray& f) { return flip(f, valueOffset(f, 1) + 6, 0x40); }, damaged},
      {"a changed byte in a name", kBatchReturn,
       [&](const QByteArray& f) { return flip(f, valueOffset(f, 4) + 5, 2); }, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, kind %2").arg(u(c.what)).arg(c.kind).toStdString());
    for (int v : {0, 1}) {
      RecordTable first, second, same1, same2;
      // A genuine file, and the same as version 2 with its version field changed afterwards.
      const QByteArray old = build(oldLayout(c.kind, v, first, second));
      // Apart from the last 16 bytes the two files are identical, so the result must not depend on
      // whether the tail fits the content. same1 and same2 receive the same records as first and
      // second and are not needed further.
      const QByteArray downgraded = version(build(oldLayout(c.kind, 2, same1, same2)), v);
      for (const QByteArray& genuine : {old, downgraded}) {
        RecordTable a, b;
        DefineTableForKind(a, c.kind, true);
        DefineTableForKind(b, c.kind, false);
        auto op = read(put("d." + ExtensionOf(c.kind), c.change(genuine)), c.kind, &a,
                       TableCountOf(c.kind) == 2 ? &b : nullptr);
        EXPECT_EQ(op->Status, kStatusFailed);
        EXPECT_EQ(op->FailMessage, c.message);
        EXPECT_EQ(a.RecordCount(), 0);
        EXPECT_EQ(b.RecordCount(), 0);
        // Unchanged, either reads.
        RecordTable x, y;
        DefineTableForKind(x, c.kind, true);
        DefineTableForKind(y, c.kind, false);
        // Shows that the refusal above was due to the change and not to the genuine file.
        op = read(put("g." + ExtensionOf(c.kind), genuine), c.kind, &x,
                  TableCountOf(c.kind) == 2 ? &y : nullptr);
        ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
        expectSameRecords(first, x);
      }
    }
  }
}

// The structure an older file must hold, built here byte by byte; each of these reads as a
// version-2 file, whose check value vouches for it.
TEST_F(StandardFileTest, OldVersionStructureTable) {
  struct Case {
    const char* what;
    std::function<void(FileLayout&)> change;
  };
  const QList<Case> cases = {
      {"no table",
       [](FileLayout& s) {
         // Names and records go together, so the table count and the record counts still agree.
         s.names.clear();
         s.records.clear();
       }},
      {"only the first table",
       [](FileLayout& s) {
         s.names.removeLast();
         s.records.removeLast();
       }},
      {"a control character in a value",
       [](FileLayout& s) {
         // The literal is split because "b" is a hex digit: written in one piece, the escape would
         // take it in as \x01b.
         s.records[0][0][0] =
             "a\x01"
             "b";
       }},
      {"a zero byte inside a value",
       [](FileLayout& s) { s.records[1][0][5] = QByteArray("a\0b", 3); }},
      {"a lead byte before a blank", [](FileLayout& s) { s.records[1][1][0] = "\x81 x"; }},
      {"a byte FF", [](FileLayout& s) { s.records[0][1][3] = "x\xFF"; }},
      {"a header line without a name", [](FileLayout& s) { s.header.append("=1"); }},
      {"a field name with a blank", [](FileLayout& s) { s.names[0][6] = "zEac Cty"; }},
      {"a control character in the agreement number",
       [](FileLayout& s) {
         s.number =
             "07\x1b"
             "55";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same content is built in both versions. Version 2 must accept it and version 1 refuse
    // it, so each case isolates a rule that applies to older files only.
    for (int version : {1, 2}) {
      FileLayout layout = returnLayout();
      layout.version = version;
      c.change(layout);
      RecordTable s, f;
      DefineHuiPanTable(s, true);
      DefineHuiPanTable(f, false);
      auto op = read(put("s.agh", build(layout)), kPayrollReturn, &s, &f);
      if (version == 2) {
        EXPECT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
      } else {
        EXPECT_EQ(op->FailMessage, u("该文件不是合法文件，或文件损坏"));
        EXPECT_EQ(s.RecordCount() + f.RecordCount(), 0);
      }
    }
  }
}

// A key field of length 0 is an empty key: the records are read as they stand.
TEST_F(StandardFileTest, EmptyKeyFieldReadsRecordsUnenciphered) {
  FileLayout layout = returnLayout();
  // The key in the layout is ignored from here on: build writes a length of 0 in its place and the
  // values as plain text.
  layout.emptyKeyField = true;
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  auto op = read(put("plain.agh", build(layout)), kPayrollReturn, &succeeded, &failed);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  // Unlike a file that holds the standard key in its key field, where RecordKey is the standard
  // key. Here there is none, so nothing may be deciphered.
  EXPECT_TRUE(op->RecordKey.isEmpty());
  EXPECT_TRUE(op->AgreementKey.isEmpty());
  ASSERT_EQ(succeeded.RecordCount(), 2);
  EXPECT_EQ(succeeded.TextAt(0, 0), g("甲"));
  EXPECT_EQ(succeeded.TextAt(1, 2), "20.5");
  EXPECT_EQ(failed.TextAt(2, failed.FieldIndex("zErrTxt")), g("部分成功"));
}

// A damaged registry met while opening a payroll file is reported as such, not as a damaged
// data file.
TEST_F(StandardFileTest, DamagedRegistryKeepsItsOwnMessage) {
  const QString file = put("p.agf", build(payrollLayout()));
  const QString configFile = config.filePath("Config.dat");
  {
    // The inner block closes the file, so its content is on disk before the registry is loaded
    // again.
    QFile f(configFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(int32le(65535) + int32le(1) + int32le(3));  // three agreements announced, none there
  }
  // Makes the read itself trigger the loading, so that the damage is met in the middle of opening
  // the data file.
  GetCnvList().Loaded = false;
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(file, kPayrollData, &table);
  EXPECT_EQ(op->Status, kStatusFailed);
  EXPECT_EQ(op->FailMessage, DamagedRegistryMessage());
  EXPECT_EQ(table.RecordCount(), 0);
  // Has to happen before the next GetCnvList call, which would otherwise meet the damaged file
  // again.
  ASSERT_TRUE(QFile::remove(configFile));
  GetCnvList();  // loads the empty registry again for the tear-down
}

TEST_F(StandardFileTest, NewerVersionIsAnnouncedThenRead) {
  FileLayout layout = payrollLayout();
  layout.version = 3;
  RecordTable table;
  DefineLaiPanTable(table);
  // The notice has no kind of its own, unlike the warning about account numbers.
  const Notice newer{u("应用程序版本低于文件版本，请及时更新程序."), std::nullopt};
  auto op = read(put("v3.agf", build(layout)), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(op->FileVersion, 3);
  EXPECT_EQ(op->Notices, Notices{newer});
  EXPECT_EQ(table.RecordCount(), 2);

  // A newer file that then fails still says why it may have: the notice stays.
  QByteArray damaged = build(layout);
  // The check value is compared for newer versions as well, so one changed bit pattern in its last
  // byte is enough to fail the file.
  damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x5A);
  RecordTable other;
  DefineLaiPanTable(other);
  auto failed = read(put("v3bad.agf", damaged), 0, &other);
  EXPECT_EQ(failed->Status, kStatusFailed);
  EXPECT_EQ(failed->Notices, Notices{newer});
  // A second read of the same operator starts without the first one's notices.
  failed->FileName = put("v2.agf", build(payrollLayout()));
  failed->PrimaryTable = &other;
  // The caller sets the status back before using the operator again; kind and progress are carried
  // over from the first read.
  failed->Status = kStatusOk;
  failed->Read();
  ASSERT_EQ(failed->Status, kStatusOk) << failed->FailMessage.toStdString();
  EXPECT_TRUE(failed->Notices.empty());
}

TEST_F(StandardFileTest, RegistryHistoryDecides) {
  const QString file = put("p.agf", build(payrollLayout()));
  // The key replaced: the old one still opens the file.
  AgreementItem* item = GetCnvList().FindByNumber("0755001");
  ASSERT_NE(item, nullptr);
  // SetCurrent moves the former key into the history of the entry. The file on disk still holds
  // the old one.
  item->SetCurrent("0755001", "NewKey");
  RecordTable a;
  DefineLaiPanTable(a);
  EXPECT_EQ(read(file, 0, &a)->Status, kStatusOk);
  // The number replaced: a former number still opens it.
  item->SetCurrent("0755111", "NewKey");
  RecordTable b;
  DefineLaiPanTable(b);
  EXPECT_EQ(read(file, 0, &b)->Status, kStatusOk);
  // The agreement removed: refused for payroll, while a return file with the number opens.
  GetCnvList().Delete(GetCnvList().IndexOf(item));
  RecordTable c;
  DefineLaiPanTable(c);
  EXPECT_EQ(read(file, 0, &c)->FailMessage, u("文件中协议号不匹配，或文件损坏."));
  // Same number and key as the refused payroll file, so the kind alone makes the difference.
  FileLayout r = returnLayout();
  r.number = "0755001";
  r.key = "K3y!";
  RecordTable s, f;
  DefineHuiPanTable(s, true);
  DefineHuiPanTable(f, false);
  auto op = read(put("r.agh", build(r)), kPayrollReturn, &s, &f);
  EXPECT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(op->AgreementNo, "0755001");
  EXPECT_EQ(op->AgreementKey, "K3y!");
}

TEST_F(StandardFileTest, CancelDuringReadRollsBack) {
  FileLayout layout = payrollLayout();
  // Together with the two records of the layout this makes 52, so the cancel after 10 messages
  // falls well before the end.
  for (int i = 0; i < 50; ++i) layout.records[0].append({g("甲"), "1", "1"});
  RecordTable table;
  DefineLaiPanTable(table);
  fill(table, 3, 1);
  progress.CancelAfterMessages(10);
  auto op = read(put("c.agf", build(layout)), 0, &table);
  EXPECT_EQ(op->Status, kStatusCancelled);
  EXPECT_EQ(table.RecordCount(), 3);
  // A cancel is the user's choice and not an error: no message is set, and the three earlier
  // records remain while the ones already read are removed.
  EXPECT_TRUE(op->FailMessage.isEmpty());
}

TEST_F(StandardFileTest, XmlFilesAreHandedOver) {
  const QByteArray xml = contentOf(ORDAL_TEST_DATA_DIR "/xml/payroll.agf");
  ASSERT_TRUE(xml.startsWith("<?xml"));
  GetCnvList().Clear();  // an XML file demands no registered agreement
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(put("x.agf", xml), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_GT(table.RecordCount(), 0);
  // Version and agreement number belong to the enciphered format, so an XML file leaves them at 0
  // and empty. Header values are filled by either kind of file.
  EXPECT_EQ(op->FileVersion, 0);
  EXPECT_TRUE(op->AgreementNo.isEmpty());
  EXPECT_TRUE(op->HasHeaderValues());

  // Capital letters are handed over too.
  QByteArray upper = xml;
  // Only the first 5 characters change, which are what tells an XML file from the other format.
  upper.replace(0, 5, "<?XML");
  RecordTable other;
  DefineLaiPanTable(other);
  op = read(put("y.agf", upper), 0, &other);
  EXPECT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(other.RecordCount(), table.RecordCount());
}

// --- the mends -----------------------------------------------------------------------------

TEST_F(StandardFileTest, FailedOrCancelledWriteLeavesTargetAsItWas) {
  const QString target = put("t.agf", "old content");
  // The variants are a value that cannot be enciphered, a cancel by the user and a file kind that
  // does not exist. All must leave the existing file and the folder untouched.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    RecordTable table;
    DefineLaiPanTable(table);
    fill(table, 20, 1);
    if (variant == 0) {  // a value the cipher refuses
      table.MoveTo(10);
      table.Edit();
      // The explicit length keeps the zero byte in the value. Since padding also consists of zero
      // bytes, such a value could not be read back as it was, so the writer refuses it. It sits
      // midway through the table, when earlier records have already been written.
      table.SetAsText(0, QByteArray("bad\0", 4));
      table.Post();
    }
    if (variant == 1) progress.CancelAfterMessages(5);
    StandardFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileName = target;
    writer.FileKind = variant == 2 ? 5 : kPayrollData;
    writer.PrimaryTable = &table;
    writer.Write();
    // Indexed by variant. The null entry belongs to the cancel, which has no message and is not
    // looked up.
    const char* expected[] = {"Error: the last char is NULL char.", nullptr, "文件类型未知."};
    if (variant == 1) {
      EXPECT_EQ(writer.Status, kStatusCancelled);
    } else {
      EXPECT_EQ(writer.Status, kStatusFailed);
      EXPECT_EQ(writer.FailMessage, u(expected[variant]));
    }
    EXPECT_EQ(contentOf(target), "old content");
    // Lists everything and not just names with a dot or tilde, so a temporary file under any name
    // would be found.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"t.agf"});
    EXPECT_EQ(table.RecordCount(), 20);
    // Switches the cancel off; otherwise the third variant would still be running under it.
    progress.CancelAfterMessages(-1);
  }
}

TEST_F(StandardFileTest, WriteIntoMissingFolderFails) {
  RecordTable table;
  DefineLaiPanTable(table);
  StandardFormat writer;
  writer.ProgressDlg = &progress;
  writer.FileName = path("no/such/folder/x.agf");
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.Write();
  EXPECT_EQ(writer.Status, kStatusFailed);
  // Only the presence of a message is checked, not its wording.
  EXPECT_FALSE(writer.FailMessage.isEmpty());
}

TEST_F(StandardFileTest, ReadsFromReadOnlyFolder) {
  const QString sub = path("ro");
  ASSERT_TRUE(QDir().mkpath(sub));
  const QString file = sub + "/p.agf";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(build(payrollLayout()));
  }
  // Without write permission on the folder no file can be created in it, so a reader that wanted a
  // temporary copy next to the data file would fail here.
  QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(file, 0, &table);
  // Restored before the checks, because the temporary folder can only be removed at the end if its
  // entries may be deleted.
  QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"p.agf"});
}

TEST_F(StandardFileTest, EveryTruncationIsRefused) {
  for (int version : {1, 2}) {
    FileLayout layout = returnLayout();
    layout.version = version;
    const QByteArray full = build(layout);
    // Starts with the empty file and ends one byte short of the whole. Version 2 may answer with
    // either message, depending on how much is left; version 1 has no check value to compare, so
    // the structure alone must show the loss.
    for (qsizetype length = 0; length < full.size(); ++length) {
      RecordTable s, f;
      DefineHuiPanTable(s, true);
      DefineHuiPanTable(f, false);
      auto op = read(put("t.agh", full.left(length)), kPayrollReturn, &s, &f);
      ASSERT_EQ(op->Status, kStatusFailed) << version << " " << length;
      const QString m = op->FailMessage;
      EXPECT_TRUE(m == u("该文件不是合法文件，或文件损坏") ||
                  (version == 2 && m == u("文件校验值错.")))
          << length << " " << m.toStdString();
      EXPECT_EQ(s.RecordCount(), 0);
      EXPECT_EQ(f.RecordCount(), 0);
    }
  }
}

TEST_F(StandardFileTest, ImpossibleCountsAreRefused) {
  // T follows the agreement number and the key field; then the count and the layout text.
  FileLayout layout = payrollLayout();
  const QByteArray base = build(layout);
  // For this layout keyAt is 12 + 4 + 8 = 24 and tablesAt is 24 + 4 + 8 = 36. The record count
  // follows at 40 and the length of the layout text at 44.
  const qsizetype keyAt = 12 + 4 + qFromLittleEndian<qint32>(base.constData() + 12);
  const qsizetype tablesAt = keyAt + 4 + qFromLittleEndian<qint32>(base.constData() + keyAt);
  ASSERT_EQ(qFromLittleEndian<qint32>(base.constData() + tablesAt), 1);
  struct Case {
    qsizetype offset;
    int32_t value;
  };
  // Covers negative numbers, values near the 32-bit limit, where adding to an offset could
  // overflow, and a record count of 1000000 that looks possible but that the file is far too short
  // for. The two extreme text lengths are multiples of 8, so a test for whole blocks alone would
  // not stop them.
  for (const Case c :
       {Case{tablesAt, 2}, Case{tablesAt, -1}, Case{tablesAt, 0x7FFFFFFF}, Case{tablesAt + 4, -5},
        Case{tablesAt + 4, 0x7FFFFFFF}, Case{tablesAt + 4, 1000000}, Case{tablesAt + 8, 0x7FFFFFF0},
        Case{tablesAt + 8, -0x7FFFFFF0}, Case{12, 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.offset);
    SCOPED_TRACE(c.value);
    QByteArray f = base;
    qToLittleEndian<qint32>(c.value, f.data() + c.offset);
    // With a fitting check value the reader gets as far as the altered number and must judge it by
    // itself.
    reseal(f);
    RecordTable table;
    DefineLaiPanTable(table);
    auto op = read(put("i.agf", f), 0, &table);
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_EQ(op->FailMessage, u("该文件不是合法文件，或文件损坏"));
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

TEST_F(StandardFileTest, NoTablesReadsAsNoRecords) {
  // Table count 0 is accepted in version 2. The layout text then holds the header alone, which
  // must still be read.
  FileLayout layout = payrollLayout();
  layout.names.clear();
  layout.records.clear();
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = read(put("e.agf", build(layout)), 0, &table);
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(op->HeaderValues().Value("TtlAmt"), "3");
}

TEST_F(StandardFileTest, FileChecksumIsMd5OfContent) {
  // 8196 bytes: two full stretches of 4096 and a short rest, so a checksum that reads in blocks
  // must also handle an incomplete last one.
  const QByteArray bytes = QByteArray(qsizetype(4096) * 2, 'q') + "tail";
  const QString file = put("m.bin", bytes);
  EXPECT_EQ(Md5::ToBytes(StandardFormat::FileChecksum(file)), md5(bytes));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Here the last 16 bytes are ordinary content and match no digest.
  EXPECT_FALSE(StandardFormat::VerifyChecksum(f));
  const QString sealed = put("s.bin", bytes + md5(bytes));
  QFile s(sealed);
  ASSERT_TRUE(s.open(QIODevice::ReadOnly));
  // Starting away from the beginning shows two things: the check covers the file from its first
  // byte whatever the current position, and it puts the position back, so a reader can go on where
  // it was.
  s.seek(7);
  EXPECT_TRUE(StandardFormat::VerifyChecksum(s));
  EXPECT_EQ(s.pos(), 7);
}

}  // namespace
}  // namespace ordal
