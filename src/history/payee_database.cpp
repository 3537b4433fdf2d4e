/*
 * Keeps the payees of saved batches in an SQLite file and finds earlier rows that share an account
 * or a name with a new batch. The constructor touches no file; Sightings, Add and EntryCount first
 * go through open(), which makes or checks the file and sets up a connection under a name of this
 * object's own. Sightings and Add work inside a transaction, and a failed statement becomes an
 * OrdalError through fail(). Clear() closes the connection and removes the file, so that the next
 * use begins with an empty history.
 */
#include "history/payee_database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include "config/app_paths.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

constexpr int kSchemaVersion = 1;

// The clerk's words for what went wrong with the file.
[[noreturn]] void fail(const QString& path, const QSqlError& error) {
  // The message text is tested beside the code, so that an error with another code whose text says
  // locked or malformed still gets the fitting message.
  const QString native = error.nativeErrorCode();
  // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another program holds the file.
  if (native == QLatin1String("5") || native == QLatin1String("6") ||
      error.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive))
    throw OrdalError(QStringLiteral("收款人名录 %1 正被其他程序使用，本次未能使用。").arg(path));
  // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26).
  if (native == QLatin1String("11") || native == QLatin1String("26") ||
      error.databaseText().contains(QLatin1String("not a database"), Qt::CaseInsensitive) ||
      error.databaseText().contains(QLatin1String("malformed"), Qt::CaseInsensitive))
    throw OrdalError(
        QStringLiteral(
            "收款人名录 %1 已损坏，本次未能使用；可在 工具 › 收款人名录 中清除后重新记录。")
            .arg(path));
  throw OrdalError(QStringLiteral("收款人名录 %1 无法使用：%2").arg(path, error.text()));
}

QSqlQuery run(QSqlDatabase& db, const QString& path, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql)) fail(path, q.lastError());
  return q;
}

void exec(QSqlQuery& q, const QString& path) {
  if (!q.exec()) fail(path, q.lastError());
}

QSqlQuery prepared(QSqlDatabase& db, const QString& path, const QString& sql) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) fail(path, q.lastError());
  return q;
}

// Absolute, so that a relative and a full path to one file give the same key. Add and Sightings
// must both use it, or a batch would not find its own earlier save.
QString fileKey(const QString& file) {
  return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

// Fills a temporary table with the values to look up.
void fillProbe(QSqlDatabase& db, const QString& path, const QString& table,
               const std::vector<GbkString>& values) {
  run(db, path,
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1(value BLOB PRIMARY KEY) WITHOUT ROWID")
          .arg(table));
  // The temporary table lives as long as the connection, so the values of the last call are taken
  // out first.
  run(db, path, QStringLiteral("DELETE FROM temp.%1").arg(table));
  // OR IGNORE lets the same account or name come twice in a batch without breaking the primary
  // key.
  QSqlQuery insert =
      prepared(db, path, QStringLiteral("INSERT OR IGNORE INTO temp.%1 VALUES (?)").arg(table));
  for (const GbkString& value : values) {
    insert.bindValue(0, value);
    exec(insert, path);
  }
}

}  // namespace

QString PayeeDatabase::DefaultPath() { return AppPaths::ConfigFile(QStringLiteral("payees.db")); }

// The random part of the name keeps two objects in one program from sharing a connection, as Qt
// finds connections by name.
PayeeDatabase::PayeeDatabase(const QString& path)
    : path_(path), connection_(QStringLiteral("payees-") + QUuid::createUuid().toString()) {}

PayeeDatabase::~PayeeDatabase() { close(); }

void PayeeDatabase::close() {
  if (QSqlDatabase::contains(connection_)) {
    {
      // The handle must be gone before removeDatabase, or Qt warns that the connection is still in
      // use; hence the inner block.
      QSqlDatabase db = QSqlDatabase::database(connection_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
  open_ = false;
}

void PayeeDatabase::open() {
  if (open_) return;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
    throw OrdalError(QStringLiteral("缺少SQLite数据库驱动，收款人名录不能使用。"));
  // Made empty and the owner's alone before SQLite writes anything into it.
  if (!QFileInfo::exists(path_)) {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
      throw OrdalError(QStringLiteral("不能建立收款人名录 %1：%2").arg(path_, file.errorString()));
  }
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // The connection's handle goes before the connection is removed on a failure.
  const auto prepare = [this] {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    // A lock held by another program is waited for briefly, never long enough to stall a save.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
    if (!db.open()) fail(path_, db.lastError());
    // A new, empty file answers 0 and gets its tables below.
    QSqlQuery version = run(db, path_, QStringLiteral("PRAGMA user_version"));
    const int current = version.next() ? version.value(0).toInt() : 0;
    version.finish();
    if (current > kSchemaVersion)
      throw OrdalError(
          QStringLiteral("收款人名录 %1 由较新版本的程序建立，本次未能使用。").arg(path_));
    if (current == kSchemaVersion) return;
    // Two programs may both have read 0. The second waits here for the write lock, then passes
    // over the existing tables thanks to IF NOT EXISTS.
    run(db, path_, QStringLiteral("BEGIN IMMEDIATE"));
    run(db, path_,
        QStringLiteral("CREATE TABLE IF NOT EXISTS batches(id INTEGER PRIMARY KEY, kind INTEGER, "
                       "agreement BLOB, period TEXT, file TEXT, saved TEXT)"));
    run(db, path_,
        QStringLiteral("CREATE TABLE IF NOT EXISTS entries(batch INTEGER, agreement BLOB, "
                       "period TEXT, name BLOB, account BLOB, amount INTEGER)"));
    run(db, path_,
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS entries_account ON entries(agreement, account)"));
    run(db, path_,
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_name ON entries(agreement, name)"));
    run(db, path_, QStringLiteral("CREATE INDEX IF NOT EXISTS entries_batch ON entries(batch)"));
    // Set in the same transaction as the tables: a failure before COMMIT leaves 0, and the next
    // opening starts over.
    run(db, path_, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    run(db, path_, QStringLiteral("COMMIT"));
  };
  try {
    prepare();
  } catch (...) {
    close();
    throw;
  }
  open_ = true;
}

std::vector<PayeeSighting> PayeeDatabase::Sightings(const GbkString& agreement,
                                                    const std::vector<GbkString>& accounts,
                                                    const std::vector<GbkString>& names,
                                                    const QString& ownFile) {
  if (accounts.empty() && names.empty()) return {};
  open();
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  std::vector<PayeeSighting> out;
  try {
    run(db, path_, QStringLiteral("BEGIN"));
    fillProbe(db, path_, QStringLiteral("probe_account"), accounts);
    fillProbe(db, path_, QStringLiteral("probe_name"), names);
    // The batch's own earlier save is not history.
    const auto select = [](const char* column, const char* probe) {
      return QStringLiteral(
                 "SELECT name, account, MAX(period) FROM entries WHERE agreement = ? "
                 "AND %1 IN (SELECT value FROM temp.%2) AND batch NOT IN "
                 "(SELECT id FROM batches WHERE file = ? AND agreement = ?) "
                 "GROUP BY name, account")
          .arg(QLatin1String(column), QLatin1String(probe));
    };
    // A row that matches by both account and name comes out of both halves alike, and UNION keeps
    // it once. MAX(period) compares text, which is right for periods of one width: of 202601 and
    // 202602 it gives 202602.
    QSqlQuery q = prepared(db, path_,
                           select("account", "probe_account") + QStringLiteral(" UNION ") +
                               select("name", "probe_name"));
    const QString file = fileKey(ownFile);
    for (int part = 0; part < 2; ++part) {
      q.addBindValue(agreement);
      q.addBindValue(file);
      q.addBindValue(agreement);
    }
    q.setForwardOnly(true);
    exec(q, path_);
    while (q.next())
      out.push_back({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toString()});
    run(db, path_, QStringLiteral("COMMIT"));
  } catch (...) {
    // A failed rollback is ignored, so that the first error is the one the caller sees.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    throw;
  }
  return out;
}

void PayeeDatabase::Add(const PayeeBatch& batch) {
  open();
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QString file = fileKey(batch.file);
  try {
    // Takes the write lock at once, so a file held elsewhere fails here with nothing changed, and
    // no other program can add the same batch between the SELECT and the INSERT.
    run(db, path_, QStringLiteral("BEGIN IMMEDIATE"));
    // A batch saved again replaces what its file held before.
    QSqlQuery old =
        prepared(db, path_,
                 QStringLiteral("SELECT id FROM batches WHERE file = ? AND agreement = ? "
                                "AND kind = ?"));
    old.addBindValue(file);
    old.addBindValue(batch.agreement);
    old.addBindValue(batch.kind);
    exec(old, path_);
    QList<qint64> replaced;
    while (old.next()) replaced << old.value(0).toLongLong();
    for (const qint64 id : replaced) {
      // The tables have no foreign key, so both deletes are needed. Entries left without their
      // batch would keep turning up in Sightings, where the batch's own file could no longer
      // exclude them.
      QSqlQuery del = prepared(db, path_, QStringLiteral("DELETE FROM entries WHERE batch = ?"));
      del.addBindValue(id);
      exec(del, path_);
      QSqlQuery delBatch = prepared(db, path_, QStringLiteral("DELETE FROM batches WHERE id = ?"));
      delBatch.addBindValue(id);
      exec(delBatch, path_);
    }
    QSqlQuery add =
        prepared(db, path_,
                 QStringLiteral("INSERT INTO batches(kind, agreement, period, file, saved) "
                                "VALUES (?, ?, ?, ?, ?)"));
    add.addBindValue(batch.kind);
    add.addBindValue(batch.agreement);
    add.addBindValue(batch.period);
    add.addBindValue(file);
    add.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    exec(add, path_);
    const qint64 id = add.lastInsertId().toLongLong();
    QSqlQuery entry = prepared(db, path_,
                               QStringLiteral("INSERT INTO entries(batch, agreement, period, name, "
                                              "account, amount) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const PayeeEntry& p : batch.payees) {
      entry.bindValue(0, id);
      entry.bindValue(1, batch.agreement);
      entry.bindValue(2, batch.period);
      entry.bindValue(3, p.name);
      entry.bindValue(4, p.account);
      entry.bindValue(5, qint64(p.amount.raw()));
      exec(entry, path_);
    }
    run(db, path_, QStringLiteral("COMMIT"));
  } catch (...) {
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

// Two saved files with two payees each give 4. A missing file is made by open() and gives 0.
qint64 PayeeDatabase::EntryCount() {
  open();
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery q = run(db, path_, QStringLiteral("SELECT COUNT(*) FROM entries"));
  return q.next() ? q.value(0).toLongLong() : 0;
}

void PayeeDatabase::Clear() {
  // Closed first, since some systems refuse to remove an open file, and because open() must not go
  // on with a connection to the removed one.
  close();
  // A journal left beside a new file could be played back into it by SQLite.
  for (const QString& name : {path_, path_ + QStringLiteral("-journal")}) {
    if (QFileInfo::exists(name) && !QFile::remove(name))
      throw OrdalError(QStringLiteral("不能清除收款人名录 %1。").arg(name));
  }
}

}  // namespace ordal
