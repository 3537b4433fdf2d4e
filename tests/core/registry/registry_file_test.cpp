/*
 * Checks how AgreementRegistry reads and writes Config.dat, against bytes assembled by hand as
 * well as by round trips. FillSample and SampleBytes describe the same two agreements, once
 * through the registry's methods and once as file content, so saving and loading can be tested
 * separately. Further tests cover conversion of the older format, refusal of damaged files, the
 * shared registry behind GetCnvList, and saves that fail. The failure tests also check that the
 * file on disk keeps its old content, and some of them change folder permissions or process limits
 * that must be restored afterwards.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/string_cipher.h"
#include "registry/agreement_number_record.h"
#include "registry/agreement_registry.h"
#include "registry_fixture.h"
#include "text/damaged_data_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using testing::Bytes;
using testing::RegistryTest;

// The key of the shipped settings; the code takes it from there, the test states it.
const QByteArray kKey = "Pelvaroth";

// Builds a stored string: the length, then the enciphered bytes. The length is that of the
// enciphered form, not of the plain text. Empty strings are not passed through here; SampleBytes
// writes them as a bare zero length.
QByteArray Cipher(const QByteArray& text) {
  const QByteArray bytes = EncipherString(text, kKey);
  return Bytes().I32(int32_t(bytes.size())).Raw(bytes).Get();
}

const QByteArray kPayrollDescription = ToGbk(QStringLiteral("工资代发协议"));

// Two agreements with histories, in registry order.
void FillSample(AgreementRegistry& list) {
  AgreementItem& payroll = list.Add();
  payroll.Kind = kAgreementPayroll;
  payroll.Description = kPayrollDescription;
  // Setting the same number again with another key adds a key to its record, while a different
  // number adds a record. In both cases the newest has age 0 and the earlier ones move up.
  payroll.SetCurrent("P-OLD", "k0");
  payroll.SetCurrent("P-OLD", "k1");
  payroll.SetCurrent("P-NEW", "k2");
  AgreementItem& withholding = list.Add();
  withholding.Kind = kAgreementWithholding;
  // The empty description, and the empty key below, bring the zero-length form of a string into
  // the sample.
  withholding.Description = "";
  withholding.SetCurrent("W1", "");
}

// What FillSample must produce on disk, assembled field by field. The payroll agreement's
// numbers are in array order: P-OLD (now age 1) first, then P-NEW; P-OLD's keys k0 (age 1),
// k1 (age 0).
QByteArray SampleBytes() {
  // After two leading integers comes the agreement count. Each agreement is kind, description and
  // number count; each number is age, text and key count; each key is age and text. Counts precede
  // their entries, so a reader knows how much must follow.
  return Bytes()
      .I32(65535)
      .I32(1)
      .I32(2)
      .I32(1)
      .Raw(Cipher(kPayrollDescription))
      .I32(2)
      .I32(1)
      .Raw(Cipher("P-OLD"))
      .I32(2)
      .I32(1)
      .Raw(Cipher("k0"))
      .I32(0)
      .Raw(Cipher("k1"))
      .I32(0)
      .Raw(Cipher("P-NEW"))
      .I32(1)
      .I32(0)
      .Raw(Cipher("k2"))
      .I32(2)
      .I32(0)  // empty description: a zero length
      .I32(1)
      .I32(0)
      .Raw(Cipher("W1"))
      .I32(1)
      .I32(0)
      .I32(0)  // empty key
      .Get();
}

// The content of one agreement without its array order. Saving writes entries in array order and
// loading returns them by age, so comparing the arrays directly would report a difference where
// the content is the same.
struct Snapshot {
  int kind;
  QByteArray description;
  // number -> (age, key -> age)
  std::map<QByteArray, std::pair<int, std::map<QByteArray, int>>> numbers;
  bool operator==(const Snapshot&) const = default;
};

std::vector<Snapshot> SnapshotOf(const AgreementRegistry& list) {
  std::vector<Snapshot> out;
  for (int i = 0; i < list.Count(); ++i) {
    const AgreementItem& item = list.Items(i);
    Snapshot s{item.Kind, item.Description, {}};
    for (const AgreementNumberRecord& n : item.Numbers) {
      // Indexing by text would merge two records with the same number, so a snapshot describes an
      // agreement faithfully as long as its numbers are distinct.
      auto& entry = s.numbers[n.Number];
      entry.first = n.Age;
      for (const AgreementKeyRecord& k : n.Keys) entry.second[k.Key] = k.Age;
    }
    out.push_back(s);
  }
  return out;
}

class RegistryFile : public RegistryTest {};

TEST_F(RegistryFile, MissingFileIsAnEmptyLoadedRegistry) {
  AgreementRegistry list;
  // An agreement is put in beforehand so that a count of 0 proves that loading cleared the list,
  // even with no file to read.
  list.Add();
  list.Load();
  EXPECT_TRUE(list.Loaded);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(QFileInfo::exists(ConfigDat()));
}

TEST_F(RegistryFile, SaveWritesTheLayoutFieldByField) {
  AgreementRegistry list;
  FillSample(list);
  list.Save();
  // Compared as hex so that a failure prints readable bytes.
  EXPECT_EQ(ReadAll(ConfigDat()).toHex(), SampleBytes().toHex());
}

TEST_F(RegistryFile, LoadReadsWhatSaveWrote) {
  AgreementRegistry saved;
  FillSample(saved);
  saved.Save();
  AgreementRegistry loaded;
  loaded.Load();
  ASSERT_TRUE(loaded.Loaded);
  EXPECT_EQ(SnapshotOf(loaded), SnapshotOf(saved));
  EXPECT_EQ(loaded.Items(0).CurrentNumber(), "P-NEW");
  EXPECT_EQ(loaded.Items(0).CurrentKey(), "k2");
  EXPECT_TRUE(loaded.HasKey("P-OLD", "k0"));
  // Entries come back ordered by age.
  EXPECT_EQ(loaded.Items(0).Numbers[0].Number, "P-NEW");
  EXPECT_EQ(loaded.Items(0).Numbers[1].Keys[0].Key, "k1");
  // Written again, the reordered registry still holds the same content.
  loaded.Save();
  AgreementRegistry again;
  again.Load();
  EXPECT_EQ(SnapshotOf(again), SnapshotOf(saved));
}

// A round trip alone would miss a mistake that Save and Load share. Here the input does not come
// from Save.
TEST_F(RegistryFile, LoadDecodesIndependentlyBuiltBytes) {
  WriteAll(ConfigDat(), SampleBytes());
  AgreementRegistry list;
  list.Load();
  AgreementRegistry expected;
  FillSample(expected);
  EXPECT_EQ(SnapshotOf(list), SnapshotOf(expected));
}

TEST_F(RegistryFile, LoadReplacesWhatWasInMemory) {
  WriteAll(ConfigDat(), SampleBytes());
  AgreementRegistry list;
  list.Add().SetCurrent("STALE", "");
  list.Load();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.HasNumber("STALE"));
}

TEST_F(RegistryFile, OlderFormatIsConvertedAndRewrittenAtOnce) {
  // The older format is four blocks of number=value lines: payroll descriptions, withholding
  // descriptions, payroll keys, withholding keys. The last line of a block may lack its line end.
  const QByteArray older = Bytes()
                               .Block("P1=" + ToGbk(QStringLiteral("代发一")) + "\r\np2=two\r\n")
                               .Block("W1=withholding\r\n")
                               .Block("P1=key1\r\nP2=key2\r\n")
                               .Block("W1=wkey")
                               .Get();
  WriteAll(ConfigDat(), older);
  AgreementRegistry list;
  list.Load();
  ASSERT_TRUE(list.Loaded);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0).Kind, kAgreementPayroll);
  EXPECT_EQ(list.Items(0).Description, ToGbk(QStringLiteral("代发一")));
  EXPECT_EQ(list.Items(0).CurrentNumber(), "P1");
  EXPECT_EQ(list.Items(0).CurrentKey(), "key1");
  // The spelling comes from the description block, so p2 stays in lower case although its key is
  // listed under P2.
  EXPECT_EQ(list.Items(1).CurrentNumber(), "p2");
  EXPECT_EQ(list.Items(1).Description, "two");
  EXPECT_EQ(list.Items(1).CurrentKey(), "key2");  // looked up regardless of letter case
  EXPECT_EQ(list.Items(2).Kind, kAgreementWithholding);
  EXPECT_EQ(list.Items(2).CurrentNumber(), "W1");
  EXPECT_EQ(list.Items(2).CurrentKey(), "wkey");

  // Loading alone has already rewritten the file in the current layout, and the older bytes
  // survive as the backup.
  const QByteArray rewritten = ReadAll(ConfigDat());
  EXPECT_EQ(rewritten.left(8).toHex(), Bytes().I32(65535).I32(1).Get().toHex());
  EXPECT_EQ(ReadAll(Path("Config.dat.bak")), older);
  AgreementRegistry reread;
  reread.Load();
  EXPECT_EQ(SnapshotOf(reread), SnapshotOf(list));
  EXPECT_EQ(ReadAll(ConfigDat()), rewritten);  // no second conversion
}

// An older file may stop between blocks, and agreements without a key line get an empty key. The
// third case also has an empty first block, a blank line and a negative length after the second
// block; it still yields its one agreement. Stopping inside a length or a block is refused, as the
// table of impossible values shows.
TEST_F(RegistryFile, OlderFormatMayEndEarlyAndLackKeys) {
  struct Case {
    QByteArray bytes;
    // Agreements expected after loading; -1 marks bytes that must be refused.
    int count;
  } cases[] = {
      {Bytes().Block("A=first\r\nB=second").Get(), 2},
      {Bytes().Block("A=first\r\n").Block("").Get(), 1},
      {Bytes().Block("").Block("W=withholding\r\n\r\n").I32(-5).Get(), 1},
      {QByteArray(), -1},  // not even the first integer: damaged
  };
  for (const Case& c : cases) {
    WriteAll(ConfigDat(), c.bytes);
    AgreementRegistry list;
    if (c.count < 0) {
      EXPECT_THROW(list.Load(), DamagedDataError);
      continue;
    }
    list.Load();
    ASSERT_EQ(list.Count(), c.count) << c.bytes.toHex().constData();
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Items(i).CurrentKey(), QByteArray());
  }
}

// Every refusal: the message, Loaded false, nothing kept in memory, the file untouched.
void ExpectRefused(const RegistryTest& test, const QString& file, const QByteArray& bytes,
                   const char* what) {
  // The list starts with one agreement, so the count of 0 further down shows that a refused load
  // empties it. The missing backup shows that no conversion was begun.
  AgreementRegistry list;
  list.Add();
  try {
    list.Load();
    ADD_FAILURE() << "accepted: " << what;
  } catch (const DamagedDataError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("配置文件Config.dat已损坏.")) << what;
  }
  EXPECT_FALSE(list.Loaded) << what;
  EXPECT_EQ(list.Count(), 0) << what;
  EXPECT_EQ(test.ReadAll(file), bytes) << what;
  EXPECT_FALSE(QFileInfo::exists(file + ".bak")) << what;
}

TEST_F(RegistryFile, EveryTruncationIsRefused) {
  const QByteArray full = SampleBytes();
  // Runs from the empty file up to one byte short of the whole. Cuts that fall exactly between two
  // fields are refused too, because an earlier count still promises more.
  for (qsizetype length = 0; length < full.size(); ++length) {
    const QByteArray cut = full.left(length);
    WriteAll(ConfigDat(), cut);
    ExpectRefused(*this, ConfigDat(), cut, qPrintable(QStringLiteral("cut at %1").arg(length)));
  }
}

TEST_F(RegistryFile, ImpossibleCountsAndAgesAreRefused) {
  const QByteArray head = Bytes().I32(65535).I32(1).Get();
  // One agreement with one number (age given) holding one key (age given).
  auto one = [&](int32_t kind, int32_t numbers, int32_t numberAge, int32_t keys, int32_t keyAge) {
    return Bytes()
        .Raw(head)
        .I32(1)
        .I32(kind)
        .Raw(Cipher("d"))
        .I32(numbers)
        .I32(numberAge)
        .Raw(Cipher("N"))
        .I32(keys)
        .I32(keyAge)
        .Raw(Cipher("K"))
        .Get();
  };
  // Kind 257 has 1 as its low byte, so a reader that narrowed the kind to a byte would take it for
  // payroll. In the two cases with duplicated ages each age is within range by itself; it is the
  // repetition that must be refused.
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"negative agreement count", Bytes().Raw(head).I32(-1).Get()},
      {"agreement count beyond the bytes", Bytes().Raw(head).I32(0x7FFFFFFF).Get()},
      {"kind 0", one(0, 1, 0, 1, 0)},
      {"kind 3", one(3, 1, 0, 1, 0)},
      {"kind 257", one(257, 1, 0, 1, 0)},
      {"negative number count", one(1, -1, 0, 1, 0)},
      {"seven numbers", one(1, 7, 0, 1, 0)},
      {"number age beyond the count", one(1, 1, 1, 1, 0)},
      {"negative number age", one(1, 1, -1, 1, 0)},
      {"seven keys", one(1, 1, 0, 7, 0)},
      {"negative key count", one(1, 1, 0, -1, 0)},
      {"key age beyond the count", one(1, 1, 0, 1, 1)},
      {"string longer than the file",
       Bytes().Raw(head).I32(1).I32(1).I32(0x7FFFFFF0).Raw("abcdefgh").Get()},
      {"duplicated number ages", Bytes()
                                     .Raw(head)
                                     .I32(1)
                                     .I32(1)
                                     .Raw(Cipher("d"))
                                     .I32(2)
                                     .I32(0)
                                     .Raw(Cipher("A"))
                                     .I32(0)
                                     .I32(0)
                                     .Raw(Cipher("B"))
                                     .I32(0)
                                     .Get()},
      {"duplicated key ages", Bytes()
                                  .Raw(head)
                                  .I32(1)
                                  .I32(1)
                                  .Raw(Cipher("d"))
                                  .I32(1)
                                  .I32(0)
                                  .Raw(Cipher("A"))
                                  .I32(2)
                                  .I32(1)
                                  .Raw(Cipher("x"))
                                  .I32(1)
                                  .Raw(Cipher("y"))
                                  .Get()},
      {"older format block longer than the file", Bytes().I32(1000).Raw("A=b").Get()},
      {"older format partial length", Bytes().Block("A=b").Raw("\x01\x00").Get()},
  };
  for (const Case& c : cases) {
    WriteAll(ConfigDat(), c.bytes);
    ExpectRefused(*this, ConfigDat(), c.bytes, c.what);
  }
  // The same shape with valid values loads: the table is not refusing everything.
  WriteAll(ConfigDat(), one(2, 1, 0, 1, 0));
  AgreementRegistry list;
  list.Load();
  EXPECT_EQ(list.KeyOf("N"), "K");
}

TEST_F(RegistryFile, DamagedFileIsRetriedByGetCnvList) {
  WriteAll(ConfigDat(), SampleBytes().left(30));
  // GetCnvList returns one registry shared by the whole process. If an earlier test left it
  // loaded, this marks it unloaded; if not, the call tries the damaged file and throws. Both ways
  // leave it unloaded for the checks that follow.
  try {
    GetCnvList().Loaded = false;  // whatever an earlier test left
  } catch (const DamagedDataError&) {
  }
  EXPECT_THROW(GetCnvList(), DamagedDataError);
  EXPECT_THROW(GetCnvList(), DamagedDataError);  // tried again, refused again
  WriteAll(ConfigDat(), SampleBytes());
  AgreementRegistry& registry = GetCnvList();
  EXPECT_TRUE(registry.Loaded);
  EXPECT_EQ(registry.KeyOf("P-NEW"), "k2");
  // Loaded once: a later change of the file is not seen until it is marked unloaded.
  QFile::remove(ConfigDat());
  EXPECT_EQ(&GetCnvList(), &registry);
  EXPECT_EQ(GetCnvList().Count(), 2);
  GetCnvList().Loaded = false;
  // The file is gone by now, so the forced reload gives an empty registry and later tests do not
  // inherit the sample.
  EXPECT_EQ(GetCnvList().Count(), 0);
}

mode_t ModeOf(const QString& file) {
  // Zero-initialised, so a failed stat is reported as a test failure and the function returns mode
  // 0 rather than a random value.
  struct stat st {};
  EXPECT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
  return st.st_mode & 0777;
}

TEST_F(RegistryFile, SaveKeepsThePreviousFileAsBackupAndIsOwnerOnly) {
  const QByteArray previous = Bytes().Raw(SampleBytes()).Get();
  WriteAll(ConfigDat(), previous);
  // The old file starts out readable by others, so finding 0600 on the backup shows that saving
  // restricts it and does not carry the old mode over.
  ASSERT_EQ(chmod(QFile::encodeName(ConfigDat()).constData(), 0644), 0);
  AgreementRegistry list;
  list.Load();
  list.Items(0).SetCurrent("P-3", "k3");
  list.Save();
  EXPECT_EQ(ReadAll(Path("Config.dat.bak")), previous);
  EXPECT_EQ(ModeOf(ConfigDat()), 0600u);
  EXPECT_EQ(ModeOf(Path("Config.dat.bak")), 0600u);
  AgreementRegistry reread;
  reread.Load();
  EXPECT_EQ(reread.KeyOf("P-3"), "k3");
  // No temporary files stay behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
            (QStringList{"Config.dat", "Config.dat.bak", "ordal.ini"}));
}

// With no earlier Config.dat there is nothing to back up.
TEST_F(RegistryFile, FirstSaveMakesNoBackup) {
  AgreementRegistry list;
  FillSample(list);
  list.Save();
  EXPECT_FALSE(QFileInfo::exists(Path("Config.dat.bak")));
  EXPECT_EQ(ModeOf(ConfigDat()), 0600u);
}

// A save that fails reports why, leaves the old file as it was and keeps the change in memory.
// Returns the message.
QString ExpectSaveFails(AgreementRegistry& list, const QString& file, const QByteArray& old) {
  // Needs a registry with at least one agreement. The change makes the new content differ from the
  // file, so unchanged bytes on disk really mean that nothing was written.
  list.Items(0).SetCurrent("CHANGED", "");
  QString message;
  try {
    list.Save();
    ADD_FAILURE() << "save succeeded";
  } catch (const OrdalError& e) {
    message = e.message();
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存配置文件Config.dat失败: ")))
        << e.message().toStdString();
    // The message must go on after its fixed beginning, that is, name a cause.
    EXPECT_GT(e.message().size(), QStringLiteral("保存配置文件Config.dat失败: ").size());
  }
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_EQ(list.Items(0).CurrentNumber(), "CHANGED");
  return message;
}

// Makes a folder read-only for the time of a test. Permissions do not bind the superuser, so
// it is then made immutable instead (ext4 and most Linux file systems).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& dir) : path_(QFile::encodeName(dir)) {
    if (geteuid() != 0) {
      // Read and search permission remain, so existing files can still be opened while creating or
      // renaming entries is denied.
      ok_ = chmod(path_.constData(), 0500) == 0;
      return;
    }
    // The descriptor stays open for the destructor, which needs it to clear the flag again.
    fd_ = open(path_.constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      // The existing flags are read first and written back with one bit added, so the folder's
      // other attributes are kept.
      flags |= FS_IMMUTABLE_FL;
      ok_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  // Undoes the constructor's change; without it the folder's contents could not be removed after
  // the test. The superuser's branch clears the immutable flag only if setting it succeeded.
  ~ReadOnlyFolder() {
    if (geteuid() != 0) {
      chmod(path_.constData(), 0700);
      return;
    }
    int flags = 0;
    if (ok_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return ok_; }

 private:
  QByteArray path_;
  int fd_ = -1;
  bool ok_ = false;
};

TEST_F(RegistryFile, SaveIntoAReadOnlyFolderFails) {
  WriteAll(ConfigDat(), SampleBytes());
  AgreementRegistry list;
  list.Load();
  {
    // The inner block ends the read-only state before the folder is listed and cleaned up.
    // Skipping returns from the test and runs the destructor as well.
    ReadOnlyFolder readOnly(dir_.path());
    if (!readOnly.Ok()) GTEST_SKIP() << "the folder cannot be made read-only here";
    // The system's own cause: denied to a user, not permitted in an immutable folder.
    const QString message = ExpectSaveFails(list, ConfigDat(), SampleBytes());
    const QString denied = QStringLiteral("没有权限（%1）");
    EXPECT_TRUE(message.endsWith(denied.arg(qt_error_string(EACCES))) ||
                message.endsWith(denied.arg(qt_error_string(EPERM))))
        << message.toStdString();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), (QStringList{"Config.dat", "ordal.ini"}));
}

TEST_F(RegistryFile, SaveThatCannotKeepTheBackupFailsAndChangesNothing) {
  WriteAll(ConfigDat(), SampleBytes());
  AgreementRegistry list;
  list.Load();
  // A folder in the backup's place cannot be replaced, whoever runs the test.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Config.dat.bak/inside"));
  ExpectSaveFails(list, ConfigDat(), SampleBytes());
  // Only plain files are listed, so the folder in the backup's place does not appear; a leftover
  // temporary file would.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), (QStringList{"Config.dat", "ordal.ini"}));
}

// A file-size limit stands for a full disk: the write fails with the system's cause (SIGXFSZ
// ignored, as the program does), and neither file nor a temporary one is left changed.
TEST_F(RegistryFile, SaveBeyondAFileSizeLimitGivesTheCauseAndChangesNothing) {
  AgreementRegistry list;
  for (int i = 0; i < 100; ++i) list.Add().SetCurrent("N" + QByteArray::number(i), "key");
  list.Save();
  const QByteArray old = ReadAll(ConfigDat());
  // The registry must be well above the limit of 1024 bytes set below, or the save would succeed.
  ASSERT_GT(old.size(), 2048);
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct sigaction ignore {
  }, previous{};
  // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return EFBIG, which
  // becomes the cause in the message.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = before;
  // Lowering the soft limit alone lets an ordinary user raise it again, since the hard limit is
  // untouched.
  small.rlim_cur = 1024;  // room for the lock file, not for the registry
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString message = ExpectSaveFails(list, ConfigDat(), old);
  // The limit and the signal handling apply to the whole process, so both are restored before the
  // remaining checks and before other tests write files.
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &previous, nullptr);
  // The message names the backup because writing it already exceeds the limit, before Config.dat
  // is touched.
  EXPECT_EQ(message,
            QStringLiteral(
                "保存配置文件Config.dat失败: 无法写入文件 %1: 文件太大，超出了允许的大小（%2）")
                .arg(Path("Config.dat.bak"), qt_error_string(EFBIG)));
  // Hidden files are included here, so a leftover whose name starts with a dot would be noticed
  // too.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"Config.dat", "ordal.ini"}));
}

// Saving reports the missing folder as an error and does not create it.
TEST_F(RegistryFile, SaveIntoAMissingFolderFails) {
  AppPaths::SetConfigDirOverride(dir_.filePath("missing"));
  AgreementRegistry list;
  list.Add().SetCurrent("A", "");
  EXPECT_THROW(list.Save(), OrdalError);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("missing")));
}

}  // namespace
}  // namespace ordal
