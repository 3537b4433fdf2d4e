/*
 * Drives PayeeDatabase through the batch check, on a real file in a temporary directory. Earlier
 * batches are saved with their agreement, period and file path; BatchCheck::Run then compares a
 * fixed March batch with them and reports differences as problems. The tests settle which earlier
 * entries count, what saving one file twice does, and how a damaged or locked database shows:
 * saving throws OrdalError, while checking still returns a report with a single problem.
 */
#include "history/payee_database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "checks/batch_check.h"
#include "checks/history_check.h"
#include "feedback/import_problem.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

// The owner's, the group's and the others' permissions, as the file mode holds them.
constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

struct Row {
  const char16_t* name;
  const char* account;
  const char* amount;
};

// Defines the layout on the table first, so it expects a fresh one. Fields 0, 1 and 2 take name,
// account and amount; the name goes in as GBK.
void fill(RecordTable& table, std::initializer_list<Row> rows) {
  DefineLaiPanTable(table);
  for (const Row& r : rows) {
    table.Append();
    table.SetAsText(0, ToGbk(QString::fromUtf16(r.name)));
    table.SetAsText(1, r.account);
    table.SetAsText(2, r.amount);
    table.Post();
  }
}

// Lists every problem, whatever its severity, as row|column|message. Column and message share one
// arg() call, so a %3 inside the column text would not be replaced by the message.
QStringList warnings(const ImportReport& report) {
  QStringList out;
  for (const ImportProblem& p : report.Problems())
    out << QStringLiteral("%1|%2|%3").arg(p.where.row).arg(p.where.column, p.message);
  return out;
}

class PayeeDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path() const { return dir.filePath(QStringLiteral("payees.db")); }

  // Three months of one agreement; March is the batch being checked.
  void saveJanuaryAndFebruary(PayeeDatabase& db) {
    RecordTable jan, feb;
    fill(jan, {{u"张三", "6222001", "5000"}, {u"李四", "6222002", "4000"}});
    fill(
        feb,
        {{u"张三", "6222001", "5000"}, {u"李四", "6222002", "4000"}, {u"王五", "6222003", "3000"}});
    // The file path tells the batches apart: adding another batch under feb.agf replaces this
    // one's entries.
    db.Add(PayeeBatchOf(jan, 0, "0755001", "202601", dir.filePath("jan.agf")));
    db.Add(PayeeBatchOf(feb, 0, "0755001", "202602", dir.filePath("feb.agf")));
  }

  // With both months saved, rows 1 and 2 each give one warning and rows 3 and 4 none. A file
  // passed here becomes ownFile, whose saved entries are left out of the comparison.
  ImportReport checkMarch(PayeeHistory& history, const QString& file = QString()) {
    RecordTable mar;
    fill(mar, {{u"张三", "6222009", "5000"},   // the same name with another account
               {u"赵六", "6222002", "4000"},   // the same account with another name
               {u"王五", "6222003", "3000"},   // as before
               {u"新人", "6222100", "100"}});  // never met
    BatchCheckOptions options;
    options.history = &history;
    options.agreement = "0755001";
    options.ownFile = file;
    return BatchCheck::Run(mar, options).report;
  }

  // GoogleTest builds a new fixture for each test, so each one starts without payees.db.
  QTemporaryDir dir;
};

TEST_F(PayeeDatabaseTest, AChangedAccountOrNameAcrossThreeBatchesNamesTheEarlierPeriod) {
  PayeeDatabase db(path());
  saveJanuaryAndFebruary(db);
  // Two entries from January and three from February: a payee met in both months counts twice.
  EXPECT_EQ(db.EntryCount(), 5);
  const ImportReport report = checkMarch(db);
  // 张三 and 李四 stand in both months, yet each is reported once, with the latest period, 202602.
  EXPECT_EQ(
      warnings(report),
      (QStringList{
          QStringLiteral("1|账号|户名 张三 在 202602 期的账号为 6222001，本批为 6222009，请核对"),
          QStringLiteral("2|户名|账号 6222002 在 202602 期的户名为 李四，本批为 赵六，请核对"),
      }));
  EXPECT_FALSE(report.HasErrors());
}

TEST_F(PayeeDatabaseTest, OtherAgreementsAndTheBatchsOwnEarlierSaveDoNotCount) {
  PayeeDatabase db(path());
  saveJanuaryAndFebruary(db);
  RecordTable other;
  // Shares its name with March's row 2 and its account with row 1, but belongs to agreement
  // 0755777.
  fill(other, {{u"赵六", "6222009", "1"}});
  db.Add(PayeeBatchOf(other, 1, "0755777", "202602", dir.filePath("other.agk")));
  // March saved once already with what it holds now: its own entries are no history.
  RecordTable marchBefore;
  // 新人 has 6222101 here and 6222100 in the checked batch, so counting this save as history would
  // add a third warning.
  fill(marchBefore, {{u"新人", "6222101", "100"}});
  db.Add(PayeeBatchOf(marchBefore, 0, "0755001", "202603", dir.filePath("mar.agf")));
  const ImportReport report = checkMarch(db, dir.filePath("mar.agf"));
  EXPECT_EQ(report.Problems().size(), 2u) << warnings(report).join('\n').toStdString();
}

TEST_F(PayeeDatabaseTest, SavingAFileAgainReplacesItsEntries) {
  PayeeDatabase db(path());
  saveJanuaryAndFebruary(db);
  RecordTable feb;
  fill(feb, {{u"王五", "6222003", "3000"}});
  db.Add(PayeeBatchOf(feb, 0, "0755001", "202602", dir.filePath("feb.agf")));
  // January's two entries stay, and February's three give way to one.
  EXPECT_EQ(db.EntryCount(), 3);
  // 张三 is now known from January only.
  const QStringList found = warnings(checkMarch(db));
  ASSERT_EQ(found.size(), 2);
  EXPECT_TRUE(found[0].contains(QStringLiteral("在 202601 期的账号为 6222001")))
      << found[0].toStdString();
}

TEST_F(PayeeDatabaseTest, TheFileIsTheOwnersAloneAndHoldsNoKey) {
  {
    // The inner scope destroys the database object before the file is inspected.
    PayeeDatabase db(path());
    saveJanuaryAndFebruary(db);
  }
  // Qt also reports the current user's rights in separate flags; the mask drops them, so the
  // comparison covers owner, group and others only.
  EXPECT_EQ(QFileInfo(path()).permissions() & kModeBits,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("6222001"));
  EXPECT_FALSE(bytes.contains("Lomu7Rix"));
}

TEST_F(PayeeDatabaseTest, ADamagedFileGivesAWarningAndTheCheckGoesOn) {
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A SQLite file starts with a fixed header, which these bytes lack.
    file.write(QByteArray(4096, 'x'));
  }
  // Stands outside the try block: opening a damaged file must not throw here, only the later Add.
  PayeeDatabase db(path());
  try {
    RecordTable feb;
    fill(feb, {{u"王五", "6222003", "3000"}});
    db.Add(PayeeBatchOf(feb, 0, "0755001", "202602", dir.filePath("feb.agf")));
    FAIL() << "a damaged file was written to";
  } catch (const OrdalError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("已损坏"))) << e.message().toStdString();
  }
  const ImportReport report = checkMarch(db);
  ASSERT_EQ(report.Problems().size(), 1u);
  EXPECT_EQ(report.Problems()[0].severity, ProblemSeverity::Warning);
  EXPECT_TRUE(report.Problems()[0].message.startsWith(QStringLiteral("未能与收款人名录核对：")));
  // All four March rows are still taken, although none could be compared.
  EXPECT_EQ(report.TakenRecords(), 4);

  // Clear deletes the damaged file, and the next Add starts a new one.
  db.Clear();
  EXPECT_FALSE(QFileInfo::exists(path()));
  saveJanuaryAndFebruary(db);
  EXPECT_EQ(db.EntryCount(), 5);
}

TEST_F(PayeeDatabaseTest, ALockedFileGivesAMessageWithoutWaitingLong) {
  PayeeDatabase db(path());
  saveJanuaryAndFebruary(db);
  {
    // A connection name of its own keeps this separate from the connection under test, so the two
    // really compete for the file.
    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(path());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    RecordTable mar;
    fill(mar, {{u"王五", "6222003", "3000"}});
    try {
      db.Add(PayeeBatchOf(mar, 0, "0755001", "202603", dir.filePath("mar.agf")));
      FAIL() << "a locked file was written to";
    } catch (const OrdalError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("正被其他程序使用")))
          << e.message().toStdString();
    }
    const ImportReport report = checkMarch(db);
    ASSERT_EQ(report.Problems().size(), 1u) << warnings(report).join('\n').toStdString();
    EXPECT_TRUE(report.Problems()[0].message.contains(QStringLiteral("正被其他程序使用")));
    // Ends the exclusive transaction; until then the checks below would still meet the lock.
    lock.exec(QStringLiteral("ROLLBACK"));
    other.close();
  }
  // Qt wants no QSqlDatabase or QSqlQuery using a connection left when it is removed, hence the
  // scope closed above.
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
  // Still five: the refused Add left nothing behind.
  EXPECT_EQ(db.EntryCount(), 5);
  EXPECT_EQ(checkMarch(db).Problems().size(), 2u);
}

}  // namespace
}  // namespace ordal
