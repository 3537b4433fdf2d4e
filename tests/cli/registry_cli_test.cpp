/*
 * Runs the built ordal-cli as a separate process on a temporary configuration folder and checks
 * its exit code, its output and the bytes of Config.dat. Commands within a test share that folder,
 * so each one sees what the earlier ones stored and their order matters. Keys go in through
 * standard input, and the printed output is collected and searched for them when the test ends.
 * The expected codes are 0 for success, 1 for a refusal or a failed check and 2 for wrong usage.
 * The concurrency test starts its processes directly, two to a folder, and reads the stored
 * registry through ReadRegistry.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "registry/registry_file.h"

namespace {

// The exit value stays -1 when the process did not end normally, so a crash cannot pass for one of
// the expected codes 0, 1 and 2.
struct Result {
  int exit = -1;
  QByteArray out, err;
};

// Keys used below: none of them may ever appear in what the program prints.
const QByteArray kSecrets[] = {"Sk3yOne", "Sk3yTwo", "Sk3yNew", "Sk3yLast"};

// Whatever a test starts without Run() has to add its output to printed_ itself, or the key search
// in TearDown() misses it.
class RegistryCli : public ::testing::Test {
 protected:
  // Only ordal.ini is copied in. There is no Config.dat yet, so every test begins with an empty
  // registry.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                            dir_.filePath("ordal.ini")));
  }
  // Checking here covers failed commands and error texts as well as the output a test looks at. A
  // new key is covered only once it is listed in kSecrets.
  void TearDown() override {
    for (const QByteArray& printed : printed_)
      for (const QByteArray& secret : kSecrets)
        EXPECT_FALSE(printed.contains(secret)) << "a key was printed: " << printed.constData();
  }

  // The folder option comes first in every command, which keeps the tests off the user's real
  // configuration. Closing the write channel signals end of input, so a command that reads a key
  // does not wait for more, even when the input is empty.
  Result Run(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(ORDAL_CLI_PATH), QStringList{"--config-dir", dir_.path()} + args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    Result r{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
             p.readAllStandardError()};
    printed_ << r.out << r.err;
    return r;
  }
  Result Registry(const QStringList& args, const QByteArray& input = {}) {
    return Run(QStringList{"registry"} + args, input);
  }
  // The parse error is checked separately because an invalid document also yields an empty array,
  // which would look like an empty registry.
  QJsonArray List() {
    const Result r = Registry({"list"});
    EXPECT_EQ(r.exit, 0) << r.err.constData();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    return doc.array();
  }
  // A missing file gives empty bytes, so a before-and-after comparison also works when nothing has
  // been written yet.
  QByteArray ConfigBytes() const {
    QFile f(dir_.filePath("Config.dat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The key is sent as one line, ended by the newline added here. Success must also leave standard
  // error empty.
  void Add(int kind, const QString& number, const QString& description, const QByteArray& key) {
    const Result r = Registry(
        {"add", "--kind", QString::number(kind), "--number", number, "--description", description},
        key + "\n");
    ASSERT_EQ(r.exit, 0) << r.err.constData();
    ASSERT_TRUE(r.err.isEmpty()) << r.err.constData();
  }

  QTemporaryDir dir_;
  QList<QByteArray> printed_;
};

// Builds the entry that list should print for one number. Age 0 is the current number or key and
// higher ages are older ones. Keys appear only as their ages, and since whole objects are
// compared, an extra member in the output would fail the test.
QJsonObject NumberEntry(const QString& number, int age, const QList<int>& keyAges) {
  QJsonArray keys;
  for (int a : keyAges) keys.append(a);
  return QJsonObject{{"number", number}, {"age", age}, {"keys", keys}};
}

TEST_F(RegistryCli, AddListReplaceCheckDelete) {
  EXPECT_EQ(List(), QJsonArray());
  Add(1, "755000001", QStringLiteral("工资代发"), "Sk3yOne");
  // With the newline from Add() this key ends in CR LF, as a line from a Windows text file would.
  // The check for W-01 further down sends it without the CR and must still match.
  Add(2, "W-01", QStringLiteral("代扣水费"), "Sk3yTwo\r");
  QJsonArray list = List();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toObject(),
            (QJsonObject{{"kind", 1},
                         {"description", QStringLiteral("工资代发")},
                         {"numbers", QJsonArray{NumberEntry("755000001", 0, {0})}}}));
  EXPECT_EQ(list[1].toObject()["kind"].toInt(), 2);
  EXPECT_EQ(list[1].toObject()["description"].toString(), QStringLiteral("代扣水费"));
  EXPECT_FALSE(ConfigBytes().contains("Sk3yOne"));  // enciphered on disk too

  // A new number and key: the old ones stay in the history.
  Result r =
      Registry({"replace", "--number", "755000001", "--new-number", "755000002"}, "Sk3yNew\n");
  ASSERT_EQ(r.exit, 0) << r.err.constData();
  list = List();
  ASSERT_EQ(list.size(), 2);
  const QJsonArray numbers = list[0].toObject()["numbers"].toArray();
  // The agreement remains one item with two numbers: the new one at age 0 and the old one moved to
  // age 1, each with its own key history.
  ASSERT_EQ(numbers.size(), 2);
  // Read back, every history is in age order.
  EXPECT_EQ(numbers[0].toObject(), NumberEntry("755000002", 0, {0}));
  EXPECT_EQ(numbers[1].toObject(), NumberEntry("755000001", 1, {0}));
  EXPECT_EQ(list[0].toObject()["description"].toString(), QStringLiteral("工资代发"));

  // Without --key-stdin only the number is looked up, and a number from the history counts as
  // known. With it, the key must belong to that very number: Sk3yOne fits 755000001 but not its
  // successor 755000002. Lookup respects case, so w-01 does not find W-01.
  struct Check {
    QStringList args;
    QByteArray key;
    int exit;
  } checks[] = {
      {{"--number", "755000001"}, {}, 0},
      {{"--number", "755000002"}, {}, 0},
      {{"--number", "755000001", "--key-stdin"}, "Sk3yOne\n", 0},
      {{"--number", "755000002", "--key-stdin"}, "Sk3yNew\n", 0},
      {{"--number", "755000002", "--key-stdin"}, "Sk3yOne\n", 1},
      {{"--number", "W-01", "--key-stdin"}, "Sk3yTwo\n", 0},  // the CR was removed
      {{"--number", "w-01"}, {}, 1},
      {{"--number", "NONE"}, {}, 1},
  };
  for (const Check& c : checks) {
    r = Registry(QStringList{"check"} + c.args, c.key);
    EXPECT_EQ(r.exit, c.exit) << c.args.join(' ').toStdString() << " " << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
  }

  // Deleting by the current number removes the whole agreement with its history, so the older
  // number 755000001 is unknown afterwards too.
  r = Registry({"delete", "--number", "755000002"});
  ASSERT_EQ(r.exit, 0) << r.err.constData();
  EXPECT_EQ(Registry({"check", "--number", "755000001"}).exit, 1);
  list = List();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject()["kind"].toInt(), 2);
}

TEST_F(RegistryCli, ReplaceKeepsWhatIsNotGiven) {
  Add(1, "A1", "first", "Sk3yOne");
  // Only the description; the key stays with --keep-key.
  Result r = Registry({"replace", "--number", "A1", "--description", "renamed", "--keep-key"});
  ASSERT_EQ(r.exit, 0) << r.err.constData();
  QJsonArray list = List();
  EXPECT_EQ(list[0].toObject()["description"].toString(), "renamed");
  // A changed description adds nothing to the history: still one number with one key.
  EXPECT_EQ(list[0].toObject()["numbers"].toArray(), QJsonArray{NumberEntry("A1", 0, {0})});
  EXPECT_EQ(Registry({"check", "--number", "A1", "--key-stdin"}, "Sk3yOne\n").exit, 0);
  // A new key read from standard input; the old one is still known.
  ASSERT_EQ(Registry({"replace", "--number", "A1"}, "Sk3yLast\n").exit, 0);
  list = List();
  // A new key under the same number extends that number's key list to ages 0 and 1, where a new
  // number would have started an entry of its own.
  EXPECT_EQ(list[0].toObject()["numbers"].toArray(), QJsonArray{NumberEntry("A1", 0, {0, 1})});
  EXPECT_EQ(Registry({"check", "--number", "A1", "--key-stdin"}, "Sk3yOne\n").exit, 0);
  EXPECT_EQ(Registry({"check", "--number", "A1", "--key-stdin"}, "Sk3yLast\n").exit, 0);
  // The same values again change nothing and write nothing.
  const QByteArray before = ConfigBytes();
  ASSERT_EQ(Registry({"replace", "--number", "A1"}, "Sk3yLast\n").exit, 0);
  EXPECT_EQ(ConfigBytes(), before);
}

TEST_F(RegistryCli, RefusalsShowTheMessageAndChangeNothing) {
  Add(1, "ABC", "payroll", "Sk3yOne");
  Add(2, "W1", "withholding", "Sk3yTwo");
  // Duplicates are found regardless of case and across both kinds: abc of kind 2 clashes with ABC
  // of kind 1, and ABC cannot even be renamed to abc. Finding an agreement to delete is exact, so
  // abc does not exist there. Blanks alone count as empty, and nine characters are one too many
  // for a key.
  struct Case {
    QStringList args;
    QByteArray input;
    const char* message;
  } cases[] = {
      {{"add", "--kind", "1", "--number", "  ", "--description", "d"}, "k\n", "请输入协议号！"},
      {{"add", "--kind", "1", "--number", "N", "--description", " "}, "k\n", "请输入协议说明！"},
      {{"add", "--kind", "1", "--number", "N", "--description", "d"},
       "123456789\n",
       "协议密钥不能超过8个字符！"},
      {{"add", "--kind", "2", "--number", "abc", "--description", "d"}, "k\n", "协议号已经存在！"},
      {{"add", "--kind", "1", "--number", "w1", "--description", "d"}, "k\n", "协议号已经存在！"},
      {{"replace", "--number", "ABC", "--new-number", "abc"}, "k\n", "协议号已经存在！"},
      {{"replace", "--number", "ABC", "--new-number", "W1"}, "k\n", "协议号已经存在！"},
      {{"replace", "--number", "ABC", "--description", ""}, "k\n", "请输入协议说明！"},
      {{"replace", "--number", "NOPE"}, "k\n", "协议号NOPE不存在！"},
      {{"delete", "--number", "abc"}, {}, "协议号abc不存在！"},
  };
  // Taken once before the loop: as each refusal must leave these bytes alone, every case meets the
  // same two agreements and their order does not matter.
  const QByteArray before = ConfigBytes();
  for (const Case& c : cases) {
    const Result r = Registry(c.args, c.input);
    EXPECT_EQ(r.exit, 1) << c.args.join(' ').toStdString();
    // The whole text is compared, not searched for, so anything printed besides the message fails
    // the case. Trimming only drops the line end.
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(), QString::fromUtf8(c.message))
        << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ConfigBytes(), before) << c.args.join(' ').toStdString();
  }
}

TEST_F(RegistryCli, WrongUsageExitsWithTwo) {
  // The cases include a kind outside 1 and 2, an option without its value and commands lacking a
  // required option. They go through Run() because the first has no subcommand at all.
  const QStringList cases[] = {
      {"registry"},
      {"registry", "frob"},
      {"registry", "list", "extra"},
      {"registry", "add", "--number", "N", "--description", "d"},
      {"registry", "add", "--kind", "3", "--number", "N", "--description", "d"},
      {"registry", "add", "--kind", "1", "--number", "N"},
      {"registry", "add", "--kind", "1", "--number"},
      {"registry", "replace", "--new-number", "M"},
      {"registry", "delete"},
      {"registry", "check"},
  };
  for (const QStringList& args : cases) {
    // A key is supplied each time, so a missing key cannot be the reason for the refusal.
    const Result r = Run(args, "k\n");
    EXPECT_EQ(r.exit, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("用法:")))
        << args.join(' ').toStdString();
  }
  EXPECT_TRUE(ConfigBytes().isEmpty());  // nothing was written
}

TEST_F(RegistryCli, DamagedConfigIsRefusedAndLeftAlone) {
  const QDir errors(QStringLiteral(ORDAL_TEST_ERRORS_DIR "/registry"));
  const QStringList fixtures = errors.entryList({"*.dat"}, QDir::Files);
  // Without this minimum an empty or misplaced folder would give no fixtures, and the loop would
  // pass without testing anything.
  ASSERT_GE(fixtures.size(), 5);
  const QString target = dir_.filePath("Config.dat");
  for (const QString& name : fixtures) {
    // QFile::copy does not overwrite an existing file, so the previous fixture has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(errors.filePath(name), target));
    const QByteArray before = ConfigBytes();
    // Two commands that only read and two that would write: a damaged file must stop them all with
    // the same message, and must not be replaced by a fresh registry.
    const QList<QStringList> commands = {
        {"list"},
        {"check", "--number", "755000001"},
        {"add", "--kind", "1", "--number", "N", "--description", "d"},
        {"delete", "--number", "755000001"},
    };
    for (const QStringList& command : commands) {
      const Result r = Registry(command, "k\n");
      EXPECT_EQ(r.exit, 1) << name.toStdString() << " " << command.join(' ').toStdString();
      EXPECT_EQ(QString::fromUtf8(r.err).trimmed(), QStringLiteral("配置文件Config.dat已损坏."))
          << name.toStdString();
      EXPECT_TRUE(r.out.isEmpty());
      EXPECT_EQ(ConfigBytes(), before) << name.toStdString();
    }
    // The refused commands must not leave a backup copy beside the file either.
    EXPECT_FALSE(QFile::exists(target + ".bak"));
  }
}

// Two programs adding at the same moment, each in a folder of its own, 100 times: both finish
// and both agreements are in Config.dat. (Without the registry lock most runs lost one, and
// both programs still reported success.)
TEST_F(RegistryCli, TwoConcurrentAddsLoseNothing) {
  constexpr int kRuns = 100;
  constexpr int kAtOnce = 4;  // runs side by side, to keep the test short
  // Members are destroyed in reverse order, so the processes go before the folder they work in.
  // Keep dir declared first.
  struct Run {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> adds[2];
  };
  int lost = 0;
  for (int first = 0; first < kRuns; first += kAtOnce) {
    // With 100 runs in steps of 4 every round is full; the minimum matters once kRuns is no
    // multiple of kAtOnce, when the last round is shorter.
    std::vector<Run> runs(size_t(std::min(kAtOnce, kRuns - first)));
    for (size_t r = 0; r < runs.size(); ++r) {
      Run& run = runs[r];
      run.dir = std::make_unique<QTemporaryDir>();
      ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                              run.dir->filePath("ordal.ini")));
      for (int a = 0; a < 2; ++a) {
        run.adds[a] = std::make_unique<QProcess>();
        // The two numbers of a run must differ, or the second add would be refused as a duplicate.
        // The last run, with first 96 and r 3, uses N99-0 and N99-1.
        run.adds[a]->start(
            QStringLiteral(ORDAL_CLI_PATH),
            {"--config-dir", run.dir->path(), "registry", "add", "--kind", "1", "--number",
             QStringLiteral("N%1-%2").arg(first + int(r)).arg(a), "--description", "d"});
      }
      // Both are running before either gets its key and goes on.
      for (auto& add : run.adds) ASSERT_TRUE(add->waitForStarted());
      for (auto& add : run.adds) {
        add->write("Sk3yOne\n");
        add->closeWriteChannel();
      }
    }
    // Waiting starts only after every run of the round has its keys; waiting inside the loop above
    // would put the runs one after another.
    for (Run& run : runs) {
      for (auto& add : run.adds) {
        ASSERT_TRUE(add->waitForFinished(30000));
        const QByteArray err = add->readAllStandardError();
        // These processes bypass Run(), so their output is handed to the key search here.
        printed_ << err << add->readAllStandardOutput();
        EXPECT_EQ(add->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(add->exitCode(), 0) << err.constData();
        EXPECT_TRUE(err.isEmpty()) << err.constData();
      }
      QFile config(run.dir->filePath("Config.dat"));
      ASSERT_TRUE(config.open(QIODevice::ReadOnly));
      const ordal::RegistryContent content = ordal::ReadRegistry(config, "Pelvaroth");
      // Losses are counted instead of ending the test at the first one, so the final message can
      // tell how many of the runs were hit.
      if (content.Items.size() != 2) ++lost;
      // Once both programs have ended, the lock file must be gone as well.
      EXPECT_FALSE(QFile::exists(run.dir->filePath("Config.dat.lock")));
    }
  }
  EXPECT_EQ(lost, 0) << "runs that lost an agreement, of " << kRuns;
}

}  // namespace
