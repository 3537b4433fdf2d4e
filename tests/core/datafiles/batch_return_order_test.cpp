/*
 * Tests the job that rewrites a batch return file in the order of the data file it answers,
 * pairing records by name and certificate. The matcher tests fill tables in memory and compare the
 * vouchers that come out, partly against referenceOrder(), a simple search-and-delete model. The
 * file tests write both inputs into a temporary directory, run the whole job and read the new file
 * back. The configuration directory and the settings are shared by the process, so the file
 * fixture switches them before each test and back afterwards.
 */
#include "datafiles/batch_return_order.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "config/app_paths.h"
#include "config/settings.h"
#include "crypto/cipher_thread_limit_scope.h"
#include "crypto/md5.h"
#include "datafiles/batch_return_matcher.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// The tables and files hold text as GBK bytes, so inputs and expected values both have to pass
// through this conversion.
QByteArray gbk(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

// A return record: name, certificate, account, voucher (the voucher tells records apart).
struct Ret {
  QByteArray name, certificate, voucher;
};
struct Person {
  QByteArray name, certificate;
};

// Adds one record per person in the order given, which is the order the reordered return must
// follow. The layout has to be defined first, since the fields are looked up by name.
void fillData(RecordTable& table, const std::vector<Person>& people) {
  DefineBatchLaiPanTable(table);
  for (const Person& p : people) {
    table.Append();
    table.SetAsText(table.FieldIndex("XCLTNAM"), p.name);
    table.SetAsText(table.FieldIndex("XCTFIDC"), p.certificate);
    table.SetAsText(table.FieldIndex("XCLTGND"), "M");
    table.Post();
  }
}

void fillReturn(RecordTable& table, bool succeeded, const std::vector<Ret>& records) {
  DefineBatchHuiPanTable(table, succeeded);
  for (const Ret& r : records) {
    table.Append();
    table.SetAsText(table.FieldIndex("zCltNam"), r.name);
    table.SetAsText(table.FieldIndex("zCtfIdc"), r.certificate);
    // The account is derived from the voucher, so a copied field can be traced to its record: S1
    // gives 6225S1.
    table.SetAsText(table.FieldIndex("zEacNbr"), "6225" + r.voucher);
    table.SetAsText(table.FieldIndex("zPsbNbr"), r.voucher);
    // Only the layout for failed records is given an error text, likewise derived from the
    // voucher.
    if (!succeeded) table.SetAsText(table.FieldIndex("zErrTxt"), "E" + r.voucher);
    table.Post();
  }
}

// The vouchers in row order show both which records were taken and in what sequence.
std::vector<QByteArray> vouchers(const RecordTable& table) {
  std::vector<QByteArray> v;
  v.reserve(size_t(table.RecordCount()));
  for (int row = 0; row < table.RecordCount(); ++row)
    v.push_back(table.TextAt(row, table.FieldIndex("zPsbNbr")));
  return v;
}

// The tool as described: search each source from its start, delete what was taken.
bool referenceOrder(const RecordTable& data, std::vector<Ret> succeeded, std::vector<Ret> failed,
                    std::vector<QByteArray>& newSucceeded, std::vector<QByteArray>& newFailed) {
  for (int row = 0; row < data.RecordCount(); ++row) {
    const QByteArray name = data.TextAt(row, data.FieldIndex("XCLTNAM"));
    const QByteArray certificate = data.TextAt(row, data.FieldIndex("XCTFIDC"));
    bool found = false;
    // Succeeded records are searched first, so a person found in both lists uses up the succeeded
    // one before the failed one.
    for (auto* source : {&succeeded, &failed}) {
      for (auto it = source->begin(); it != source->end(); ++it) {
        if (it->name == name && it->certificate == certificate) {
          (source == &succeeded ? newSucceeded : newFailed).push_back(it->voucher);
          // Erasing lets a later duplicate find the next record. It also invalidates the iterator,
          // so the loop must be left at once.
          source->erase(it);
          found = true;
          break;
        }
      }
      if (found) break;
    }
    // Ends at the first person without a counterpart and leaves the vouchers gathered so far in
    // place. The matcher is held to the same partial result.
    if (!found) return false;
  }
  return true;
}

class MatcherTest : public ::testing::Test {
 protected:
  // Fills the sources, gives the output tables their layouts and runs one match. The tables belong
  // to the fixture, so a test can look at them afterwards; they are reused on every call, which
  // relies on defining a layout to start a table afresh.
  uint8_t match(const std::vector<Person>& people, const std::vector<Ret>& succeeded,
                const std::vector<Ret>& failed) {
    fillData(data, people);
    fillReturn(sourceSucceeded, true, succeeded);
    fillReturn(sourceFailed, false, failed);
    DefineBatchHuiPanTable(newSucceeded, true);
    DefineBatchHuiPanTable(newFailed, false);
    BatchReturnMatcher matcher(data, sourceSucceeded, sourceFailed);
    const uint8_t outcome = matcher.Match(newSucceeded, newFailed, progress);
    // Copied because the matcher ends with this function.
    failMessage = matcher.FailMessage;
    return outcome;
  }

  RecordTable data, sourceSucceeded, sourceFailed, newSucceeded, newFailed;
  ScriptedProgress progress;
  QString failMessage;
};

TEST_F(MatcherTest, FollowsTheDataOrderSucceededBeforeFailed) {
  const Person a{gbk("张三"), "110"}, b{gbk("李四"), "220"}, c{gbk("王五"), "330"},
      d{gbk("赵六"), "440"};
  // The digit in each voucher is the person's place in the data, while both sources list their
  // records in the opposite order.
  ASSERT_EQ(match({a, b, c, d}, {{c.name, c.certificate, "S3"}, {a.name, a.certificate, "S1"}},
                  {{d.name, d.certificate, "F4"}, {b.name, b.certificate, "F2"}}),
            kStatusOk);
  EXPECT_EQ(vouchers(newSucceeded), (std::vector<QByteArray>{"S1", "S3"}));
  // Failed records stand in the data order among the failed ones.
  EXPECT_EQ(vouchers(newFailed), (std::vector<QByteArray>{"F2", "F4"}));
  // Every field is copied.
  EXPECT_EQ(newSucceeded.TextAt(0, newSucceeded.FieldIndex("zCltNam")), a.name);
  EXPECT_EQ(newSucceeded.TextAt(0, newSucceeded.FieldIndex("zCtfIdc")), "110");
  EXPECT_EQ(newSucceeded.TextAt(0, newSucceeded.FieldIndex("zEacNbr")), "6225S1");
  EXPECT_EQ(newFailed.TextAt(1, newFailed.FieldIndex("zErrTxt")), "EF4");
  // Progress advances by one step for each data record.
  EXPECT_EQ(progress.Maximum(), 4);
  EXPECT_EQ(progress.Position(), 4);
  // The sources are left as they were.
  EXPECT_EQ(sourceSucceeded.RecordCount(), 2);
  EXPECT_EQ(sourceFailed.RecordCount(), 2);
}

TEST_F(MatcherTest, Cases) {
  const Person a{gbk("张三"), "110"}, b{gbk("李四"), "220"};
  struct Case {
    const char* what;
    std::vector<Person> people;
    std::vector<Ret> succeeded, failed;
    uint8_t outcome;
    // Vouchers expected in the output. When a match fails, the records taken before the failure
    // are still listed: in "second duplicate without counterpart" the first person gets S1, and
    // then nothing is left for the second.
    std::vector<QByteArray> newSucceeded, newFailed;
    QString message;
  };
  const Case cases[] = {
      {"duplicates taken in return order",
       {a, b, a},
       {{a.name, "110", "S1"}, {b.name, "220", "S2"}, {a.name, "110", "S3"}},
       {},
       kStatusOk,
       {"S1", "S2", "S3"},
       {},
       {}},
      {"duplicate split over both parts",
       {a, a},
       {{a.name, "110", "S1"}},
       {{a.name, "110", "F1"}},
       kStatusOk,
       {"S1"},
       {"F1"},
       {}},
      {"second duplicate without counterpart",
       {a, a},
       {{a.name, "110", "S1"}},
       {},
       kStatusFailed,
       {"S1"},
       {},
       QStringLiteral("回盘文件中没有找到：张三 110")},
      {"unnamed return records left out",
       {b},
       {{a.name, "110", "S1"}, {b.name, "220", "S2"}},
       {{a.name, "110", "F1"}},
       kStatusOk,
       {"S2"},
       {},
       {}},
      {"case of a letter differs",
       {{"Smith", "X1"}},
       {{"SMITH", "X1", "S1"}},
       {{"Smith", "x1", "F1"}},
       kStatusFailed,
       {},
       {},
       QStringLiteral("回盘文件中没有找到：Smith X1")},
      {"trailing blank differs",
       {{"Li", "1"}},
       {{"Li ", "1", "S1"}},
       {},
       kStatusFailed,
       {},
       {},
       QStringLiteral("回盘文件中没有找到：Li 1")},
      {"empty data", {}, {{a.name, "110", "S1"}}, {}, kStatusOk, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The progress object is shared by all the cases, and the message of a failed one would
    // otherwise still be there when the next case expects an empty status.
    progress.SetStatus(QString());
    EXPECT_EQ(match(c.people, c.succeeded, c.failed), c.outcome);
    EXPECT_EQ(vouchers(newSucceeded), c.newSucceeded);
    EXPECT_EQ(vouchers(newFailed), c.newFailed);
    EXPECT_EQ(failMessage, c.message);
    EXPECT_EQ(progress.Status(), c.message);
  }
}

TEST_F(MatcherTest, AgreesWithDeletingAsItGoes) {
  QRandomGenerator random(20090315);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Few distinct pairs, so that duplicates are common.
    const int pairs = 1 + random.bounded(5);
    auto person = [&]() {
      const int k = random.bounded(pairs);
      // Names repeat across certificates: k = 0 and k = 3 give N0/C0 and N0/C3. Matching by name
      // alone would therefore pick wrong records.
      return Person{"N" + QByteArray::number(k % 3), "C" + QByteArray::number(k)};
    };
    std::vector<Person> people;
    for (int i = random.bounded(12); i > 0; --i) people.push_back(person());
    std::vector<Ret> succeeded, failed;
    for (int i = random.bounded(12); i > 0; --i) {
      const Person p = person();
      // The counter runs down, so the vouchers stand in falling order, such as S3, S2, S1. Output
      // sorted by voucher would not pass for output in return order.
      succeeded.push_back({p.name, p.certificate, "S" + QByteArray::number(i)});
    }
    for (int i = random.bounded(12); i > 0; --i) {
      const Person p = person();
      failed.push_back({p.name, p.certificate, "F" + QByteArray::number(i)});
    }
    RecordTable probe;
    fillData(probe, people);
    std::vector<QByteArray> expectSucceeded, expectFailed;
    // False when some person has no counterpart, which random lists often produce. The partial
    // outputs are compared in that case too.
    const bool ok = referenceOrder(probe, succeeded, failed, expectSucceeded, expectFailed);
    EXPECT_EQ(match(people, succeeded, failed), ok ? kStatusOk : kStatusFailed);
    EXPECT_EQ(vouchers(newSucceeded), expectSucceeded);
    EXPECT_EQ(vouchers(newFailed), expectFailed);
  }
}

// Tables large enough that the data's pairs are gathered on another core and the look-ups
// ask ahead; few distinct pairs, so that chains are long. One core or several, the same.
TEST_F(MatcherTest, LargeTablesAgreeWithDeletingAsItGoes) {
  QRandomGenerator random(7);
  std::vector<Person> people;
  std::vector<Ret> succeeded, failed;
  auto person = [&random]() {
    const int k = random.bounded(60);
    // Seven names of 1 to 7 characters are spread over 60 certificates, so the key lengths vary
    // and many pairs share a name.
    return Person{"N" + QByteArray(k % 7, 'n'), "C" + QByteArray::number(k)};
  };
  for (int i = 0; i < 6000; ++i) people.push_back(person());
  for (int i = 0; i < 6000; ++i) {
    // Drawn from the pool with repetition. Every fifth record is a failed one, which makes 1200
    // failed and 4800 succeeded.
    const Person p = people[size_t(random.bounded(6000))];
    (i % 5 == 0 ? failed : succeeded).push_back({p.name, p.certificate, QByteArray::number(i)});
  }
  // Every data record has a counterpart: the people the return names, in another order.
  people.clear();
  for (const auto* list : {&succeeded, &failed})
    for (const Ret& r : *list) people.push_back({r.name, r.certificate});
  // Shuffles from the end downwards. The bound i + 1 lets an element stay where it is, and the
  // fixed seed gives the same order on each run.
  for (size_t i = people.size() - 1; i > 0; --i)
    std::swap(people[i], people[size_t(random.bounded(int(i) + 1))]);
  RecordTable probe;
  fillData(probe, people);
  std::vector<QByteArray> expectSucceeded, expectFailed;
  // Has to hold before the loop: if the model itself found no full match, the comparisons below
  // would say little.
  ASSERT_TRUE(referenceOrder(probe, succeeded, failed, expectSucceeded, expectFailed));
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // Created inside the loop body, so each pass runs under its own limit.
    CipherThreadLimitScope limit(threads);
    EXPECT_EQ(match(people, succeeded, failed), kStatusOk);
    EXPECT_EQ(vouchers(newSucceeded), expectSucceeded);
    EXPECT_EQ(vouchers(newFailed), expectFailed);
  }
}

TEST_F(MatcherTest, CancelStops) {
  const Person a{"A", "1"};
  progress.CancelAfterMessages(2);
  EXPECT_EQ(match({a, a, a}, {{"A", "1", "S1"}, {"A", "1", "S2"}, {"A", "1", "S3"}}, {}),
            kStatusCancelled);
  // Two of the three records were handled before the cancel took effect.
  EXPECT_EQ(progress.Position(), 2);
  // Cancelling is not a failure, so it leaves no message.
  EXPECT_TRUE(failMessage.isEmpty());
}

TEST(BatchHuiPanOrderDialogRules, NewNameAndChecks) {
  // The suffix goes in four characters before the end, in front of ".bth".
  EXPECT_EQ(NewReturnFileNameOf(QStringLiteral("/data/0601.bth")),
            QStringLiteral("/data/0601_1.bth"));
  EXPECT_EQ(NewReturnFileNameOf(QStringLiteral("C:\\回盘\\五月.bth")),
            QStringLiteral("C:\\回盘\\五月_1.bth"));
  // This name has only three characters, so the place for the suffix falls back to the very front;
  // the dot itself is not looked for.
  EXPECT_EQ(NewReturnFileNameOf(QStringLiteral("a.b")), QStringLiteral("_1a.b"));

  struct Case {
    const char* data;
    const char* ret;
    const char* message;
  };
  // The data path is checked first, so with both paths empty its message is the one given. A path
  // of blanks or tabs counts as empty.
  const Case cases[] = {{"", "r.bth", "请录入来盘文件."},
                        {"  \t", "r.bth", "请录入来盘文件."},
                        {"", "", "请录入来盘文件."},
                        {"d.btk", " ", "请录入回盘文件."},
                        {"d.btk", "r.bth", ""}};
  for (const Case& c : cases) {
    BatchReturnOrderPaths paths{QString::fromUtf8(c.data), QString::fromUtf8(c.ret),
                                QStringLiteral("n.bth")};
    EXPECT_EQ(CheckBatchHuiPanOrderPaths(paths), QString::fromUtf8(c.message)) << c.data;
  }
}

// Cancels in the n-th progress run only (1 = the first).
class CancelInRun : public ScriptedProgress {
 public:
  // Runs are counted from 1, so -1 matches none and leaves the job uncancelled.
  int cancelRun = -1;
  int runs = 0;
  bool Run(const Work& work) override {
    // Counted before the work starts, so that messages processed during the first run already see
    // the value 1.
    ++runs;
    return ScriptedProgress::Run(work);
  }
  void ProcessMessages() override {
    ScriptedProgress::ProcessMessages();
    if (runs == cancelRun) Cancel();
  }
};

class BatchHuiPanOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The directory is switched before the settings are reset, so that settings loaded from now on
    // come from the copy of ordal.ini placed there and not from an earlier test.
    AppPaths::SetConfigDirOverride(dir.path());
    Settings::Reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                            dir.filePath(QStringLiteral("ordal.ini"))));
    paths = {dir.filePath(QStringLiteral("data.btk")), dir.filePath(QStringLiteral("0601.bth")),
             dir.filePath(QStringLiteral("0601_1.bth"))};
  }
  void TearDown() override {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

  // Writes the data file through the same StandardFormat class that reads the new file back. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void writeData(const std::vector<Person>& people) {
    RecordTable table;
    fillData(table, people);
    StandardFormat w;
    w.ProgressDlg = &progress;
    w.FileName = paths.DataFile;
    w.FileKind = kBatchData;
    w.PrimaryTable = &table;
    w.Write();
    ASSERT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
  }
  void writeReturn(const std::vector<Ret>& succeeded, const std::vector<Ret>& failed) {
    RecordTable s, f;
    fillReturn(s, true, succeeded);
    fillReturn(f, false, failed);
    StandardFormat w;
    w.ProgressDlg = &progress;
    w.FileName = paths.ReturnFile;
    w.FileKind = kBatchReturn;
    w.PrimaryTable = &s;
    w.SecondaryTable = &f;
    // The return file gets an agreement number and a key of its own, which gives meaning to the
    // later check that the new file has neither.
    w.AgreementNo = "0755000123";
    w.AgreementKey = "Key12345";
    for (const QByteArray& line : header) w.HeaderValues().AddLine(line);
    w.Write();
    ASSERT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
  }
  // The new return file read back into its two tables.
  void readNewReturn(StandardFormat& r, RecordTable& succeeded, RecordTable& failed) {
    // The tables need their layouts before Read() fills them. The reader belongs to the caller,
    // who can then check its status, header and keys.
    DefineBatchHuiPanTable(succeeded, true);
    DefineBatchHuiPanTable(failed, false);
    r.ProgressDlg = &progress;
    r.FileName = paths.NewReturnFile;
    r.FileKind = kBatchReturn;
    r.PrimaryTable = &succeeded;
    r.SecondaryTable = &failed;
    r.Read();
  }
  uint8_t run() {
    // The helpers above use the same progress object and raise the count. Starting from zero makes
    // cancelRun refer to this job's own runs.
    progress.runs = 0;
    // The callback takes the place of the dialog and answers with the fixture's paths.
    BatchReturnOrder order([this]() { return std::optional(paths); }, &progress);
    order.Run();
    // The job object ends with this function, so what the tests look at is copied out first.
    failMessage = order.FailMessage;
    notices = order.Notices;
    return order.Status;
  }

  QTemporaryDir dir;
  CancelInRun progress;
  BatchReturnOrderPaths paths;
  QString failMessage;
  Notices notices;
  const QList<QByteArray> header = {"CnvNbr=0755000123", "BthNbr=B0001",
                                    "OpnBrn=" + gbk("深圳分行"), "OpnDat=39887"};
  const Person a{gbk("周镕"), "440301199001011234"}, b{gbk("李喆"), "44030119900202222X"},
      c{"Smith", "P123"};
};

TEST_F(BatchHuiPanOrderTest, WritesTheReorderedFile) {
  writeData({a, b, c});
  writeReturn({{c.name, c.certificate, "S3"}, {a.name, a.certificate, "S1"}},
              {{b.name, b.certificate, "F2"}});
  {
    QFile old(paths.NewReturnFile);  // an existing file of the new name is replaced
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
  }
  // The run asks and says nothing: "处理完毕" is its caller's.
  ASSERT_EQ(run(), kStatusOk) << failMessage.toStdString();
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(BatchReturnOrderDoneText(), QStringLiteral("处理完毕"));

  RecordTable s, f;
  StandardFormat r;
  readNewReturn(r, s, f);
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  // In the data order a, b, c the persons a and c succeeded and b failed, so S1 comes before S3
  // although the return listed S3 first.
  EXPECT_EQ(vouchers(s), (std::vector<QByteArray>{"S1", "S3"}));
  EXPECT_EQ(vouchers(f), (std::vector<QByteArray>{"F2"}));
  EXPECT_EQ(s.TextAt(0, s.FieldIndex("zCltNam")), a.name);
  EXPECT_EQ(f.TextAt(0, f.FieldIndex("zErrTxt")), "EF2");
  // The header lines come over unchanged, CnvNbr among them, even though the new file has no
  // agreement number set.
  EXPECT_EQ(r.HeaderValues().Lines(), header);
  // No agreement number, records under the standard key.
  EXPECT_TRUE(r.AgreementNo.isEmpty());
  EXPECT_TRUE(r.AgreementKey.isEmpty());
  EXPECT_EQ(r.RecordKey, Settings::StandardKey());
  // The inputs are untouched.
  EXPECT_TRUE(QFile::exists(paths.DataFile));
  EXPECT_TRUE(QFile::exists(paths.ReturnFile));
}

TEST_F(BatchHuiPanOrderTest, ANewerDataFileIsNotedAndStillReordered) {
  writeData({a});
  writeReturn({{a.name, a.certificate, "S1"}}, {});
  {
    QFile f(paths.DataFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Byte 8 carries the file version; one above the program's own makes the file look newer.
    bytes[8] = char(StandardFormat::ProgramFileVersion() + 1);
    // The last 16 bytes are the MD5 of everything before them. They have to be computed again
    // after the edit, or the read would end on the check value and not reach the outcome tested
    // here.
    bytes.chop(16);
    bytes += Md5::ToBytes(Md5::Of(bytes));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  ASSERT_EQ(run(), kStatusOk) << failMessage.toStdString();
  // The version message is handed over as a notice, while the status stays OK and the new file is
  // written.
  EXPECT_EQ(notices,
            (Notices{{QStringLiteral("应用程序版本低于文件版本，请及时更新程序."), std::nullopt}}));
  EXPECT_TRUE(QFile::exists(paths.NewReturnFile));
}

TEST_F(BatchHuiPanOrderTest, MissingCounterpartWritesNothing) {
  writeData({a, a});
  writeReturn({{a.name, a.certificate, "S1"}}, {});
  EXPECT_EQ(run(), kStatusFailed);
  EXPECT_EQ(failMessage, QStringLiteral("回盘文件中没有找到：周镕 440301199001011234"));
  EXPECT_EQ(progress.Status(), failMessage);
  // Matching ends before the output is opened, so a failed match leaves no file behind.
  EXPECT_FALSE(QFile::exists(paths.NewReturnFile));
}

TEST_F(BatchHuiPanOrderTest, CancelDuringMatchingWritesNothing) {
  writeData({a, b});
  writeReturn({{a.name, a.certificate, "S1"}, {b.name, b.certificate, "S2"}}, {});
  {
    QFile old(paths.NewReturnFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
  }
  progress.cancelRun = 3;  // read data, read return, match
  EXPECT_EQ(run(), kStatusCancelled);
  EXPECT_TRUE(failMessage.isEmpty());
  QFile old(paths.NewReturnFile);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The earlier file of that name must survive, so it may not be opened for writing until the
  // matching is complete.
  EXPECT_EQ(old.readAll(), "old content");
}

TEST_F(BatchHuiPanOrderTest, StopsWhenAFileCannotBeRead) {
  // Only the return file exists for the first run; the data file follows below, so that the second
  // run gets as far as the return.
  writeReturn({{a.name, a.certificate, "S1"}}, {});
  EXPECT_EQ(run(), kStatusFailed);  // no data file
  EXPECT_FALSE(failMessage.isEmpty());
  EXPECT_FALSE(QFile::exists(paths.NewReturnFile));

  writeData({a});
  QFile::remove(paths.ReturnFile);
  QFile bad(paths.ReturnFile);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a return file at all");
  // Closed before the run, so that the text has left QFile's buffer when the job opens the file.
  bad.close();
  EXPECT_EQ(run(), kStatusFailed);
  EXPECT_EQ(failMessage, QStringLiteral("该文件不是合法文件，或文件损坏"));
  EXPECT_FALSE(QFile::exists(paths.NewReturnFile));
}

// A file that is missing or cannot be opened gives an empty array, so a caller comparing two
// results must also check that they are not empty.
QByteArray fileBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Enough records that every file is read and written in many runs on several cores; names
// of many lengths, people listed twice, the return shuffled and partly failed.
TEST_F(BatchHuiPanOrderTest, ManyCoresWriteTheFileOneCoreWrites) {
  std::vector<Person> people;
  for (int i = 0; i < 5000; ++i) {
    if (i % 40 == 39) {
      // Every fortieth person repeats the one at half its index, which is already in the list: 39
      // copies 19, and 79 copies 39, so person 19 appears at least three times.
      people.push_back(people[size_t(i) / 2]);
      continue;
    }
    people.push_back({gbk("张") + QByteArray(i % 23, 'x') + QByteArray::number(i % 97),
                      "4403" + QByteArray::number(1000000 + i)});
  }
  std::vector<Ret> succeeded, failed;
  QRandomGenerator random(20090315);
  // A shuffled list of all indices gives each data record exactly one return record, in random
  // order.
  std::vector<size_t> order(people.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (size_t i = order.size() - 1; i > 0; --i)
    std::swap(order[i], order[size_t(random.bounded(int(i) + 1))]);
  for (const size_t i : order) {
    const QByteArray voucher = QByteArray::number(qulonglong(i));
    // Indices 3, 10, 17 and so on go to the failed list. The voucher keeps the index, but repeated
    // people take their records in return order, so the expected result has to come from
    // referenceOrder().
    if (i % 7 == 3)
      failed.push_back({people[i].name, people[i].certificate, "F" + voucher});
    else
      succeeded.push_back({people[i].name, people[i].certificate, "S" + voucher});
  }
  writeData(people);
  writeReturn(succeeded, failed);

  QByteArray written[2];
  const int threads[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    // Without this, a second run that wrote nothing would be compared with the first run's file
    // and pass.
    QFile::remove(paths.NewReturnFile);
    CipherThreadLimitScope limit(threads[k]);
    ASSERT_EQ(run(), kStatusOk) << failMessage.toStdString();
    written[k] = fileBytes(paths.NewReturnFile);
  }
  // Two missing files would both read as empty and compare equal.
  EXPECT_FALSE(written[0].isEmpty());
  EXPECT_TRUE(written[0] == written[1]);
  // The check value is the MD5 of all that precedes it.
  EXPECT_EQ(written[1].right(16), Md5::ToBytes(Md5::Of(written[1].chopped(16))));

  RecordTable s, f, data;
  StandardFormat r;
  readNewReturn(r, s, f);
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  fillData(data, people);
  std::vector<QByteArray> expectSucceeded, expectFailed;
  ASSERT_TRUE(referenceOrder(data, succeeded, failed, expectSucceeded, expectFailed));
  EXPECT_EQ(vouchers(s), expectSucceeded);
  EXPECT_EQ(vouchers(f), expectFailed);
}

// A changed byte in either file is found by its check value, on one core or several; the
// new file's old content stays.
TEST_F(BatchHuiPanOrderTest, ADamagedFileFailsOnItsCheckValue) {
  std::vector<Person> people;
  std::vector<Ret> succeeded;
  for (int i = 0; i < 2000; ++i) {
    people.push_back({gbk("李") + QByteArray::number(i), "C" + QByteArray::number(i)});
    // The vouchers may all be the same here, since each run is expected to fail before any order
    // matters.
    succeeded.push_back({people.back().name, people.back().certificate, "S"});
  }
  writeData(people);
  writeReturn(succeeded, {});
  struct Case {
    bool dataFile;
    int threads;
  };
  for (const Case damage : {Case{true, 1}, Case{true, 4}, Case{false, 1}, Case{false, 4}}) {
    SCOPED_TRACE(testing::Message() << damage.dataFile << " " << damage.threads);
    const QString& name = damage.dataFile ? paths.DataFile : paths.ReturnFile;
    // Kept so that the file can be restored at the end of the pass; each case expects the other
    // file to be whole.
    const QByteArray good = fileBytes(name);
    QByteArray bad = good;
    // A byte in the middle of the records.
    bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 0x10);
    {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bad);
    }
    {
      QFile old(paths.NewReturnFile);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old content");
    }
    CipherThreadLimitScope limit(damage.threads);
    EXPECT_EQ(run(), kStatusFailed);
    // The flipped bit lies among the records and leaves the length as it was, so the message must
    // be the check value's and not the general one for damaged files.
    EXPECT_EQ(failMessage, QStringLiteral("文件校验值错."));
    EXPECT_EQ(fileBytes(paths.NewReturnFile), "old content");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // `f` is closed at the end of the pass, before the next one reads the file.
    f.write(good);
  }
}

TEST_F(BatchHuiPanOrderTest, CancelledDialogDoesNothing) {
  // An empty optional stands for a dismissed dialog. There are no paths to work on, so the job
  // ends as cancelled.
  BatchReturnOrder order([]() { return std::optional<BatchReturnOrderPaths>(); });
  order.Run();
  EXPECT_EQ(order.Status, kStatusCancelled);
  EXPECT_EQ(progress.runs, 0);
}

}  // namespace
}  // namespace ordal
