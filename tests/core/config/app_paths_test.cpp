// Where the configuration lives, and what a new configuration folder starts with.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "config/app_paths.h"
#include "file_state.h"

namespace ordal {
namespace {

using ordal::testing::ContentOf;

QString shipped(const char* name) {
  return QDir(AppPaths::ShippedDataDir()).filePath(QString::fromUtf8(name));
}

// Sets ORDAL_HOME for one test and puts it back afterwards.
class HomeScope {
 public:
  // Both members read the old value before the body overwrites the variable. had_ is needed
  // because qgetenv returns an empty array for an unset variable as well as for an empty one.
  explicit HomeScope(const QString& home)
      : had_(qEnvironmentVariableIsSet("ORDAL_HOME")), old_(qgetenv("ORDAL_HOME")) {
    qputenv("ORDAL_HOME", QFile::encodeName(home));
    AppPaths::Reset();
  }
  ~HomeScope() {
    // A variable that was unset has to be unset again, since an empty ORDAL_HOME is still a set
    // one.
    had_ ? qputenv("ORDAL_HOME", old_) : qunsetenv("ORDAL_HOME");
    AppPaths::Reset();
  }

 private:
  bool had_;
  QByteArray old_;
};

struct Way {
  const char* name;
  // Makes `dir` the configuration folder; returns what undoes it.
  std::function<std::function<void()>(const QString& dir)> use;
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

const Way kWays[] = {
    {"ORDAL_HOME",
     [](const QString& dir) -> std::function<void()> {
       // The scope lives on the heap because the variable must stay set after this function
       // returns, until the folder has been resolved. The returned function owns it and must be
       // called exactly once.
       auto* scope = new HomeScope(dir);
       return [scope] { delete scope; };
     }},
};

class ConfigSeeding : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Without the shipped files the later comparisons could pass by finding "<missing>" on both
    // sides.
    ASSERT_NE(ContentOf(shipped("Param.ini")), QByteArray("<missing>"));
    ASSERT_NE(ContentOf(shipped("ordal.ini")), QByteArray("<missing>"));
  }
  // ConfigDir() has to run between use and undo, while the folder is still in force. Whatever it
  // seeded stays on disk for the test to inspect.
  QString resolve(const QString& folder) {
    const std::function<void()> undo = GetParam().use(folder);
    const QString dir = AppPaths::ConfigDir();
    undo();
    return dir;
  }
  QTemporaryDir dir_;
};

TEST_P(ConfigSeeding, AFolderNotThereYetIsMadeWithTheShippedFiles) {
  // Two levels have to be made here, and the non-ASCII name also exercises the encoding of the
  // path on its way through the environment variable.
  const QString folder = dir_.filePath(QStringLiteral("new/配置"));
  EXPECT_EQ(resolve(folder), folder);
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/Param.ini")), ContentOf(shipped("Param.ini")));
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/ordal.ini")), ContentOf(shipped("ordal.ini")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Config.dat")));
}

TEST_P(ConfigSeeding, AnEmptyFolderIsSeeded) {
  const QString folder = dir_.path();
  resolve(folder);
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/Param.ini")), ContentOf(shipped("Param.ini")));
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/ordal.ini")), ContentOf(shipped("ordal.ini")));
}

// Whatever the user keeps there is the user's: nothing is replaced or added.
TEST_P(ConfigSeeding, AFolderInUseIsLeftAsItIs) {
  const QString folder = dir_.path();
  // Param.ini is deliberately not among these files: its absence at the end shows that a folder in
  // use is not topped up with what it lacks.
  for (const char* name : {"ordal.ini", "Config.dat"}) {
    QFile own(folder + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the user's own");
  }
  resolve(folder);
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/ordal.ini")), QByteArray("the user's own"));
  EXPECT_EQ(ContentOf(folder + QStringLiteral("/Config.dat")), QByteArray("the user's own"));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Param.ini")));
}

// A script's folder is taken as given: a missing one is not made, an empty one stays empty.
TEST(ConfigDirOption, IsUsedAsItIs) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing"));
  AppPaths::SetConfigDirOverride(missing);
  EXPECT_EQ(AppPaths::ConfigDir(), missing);
  // Checked after ConfigDir() has run, as that call is the one that could have made the folder.
  EXPECT_FALSE(QFileInfo::exists(missing));
  AppPaths::SetConfigDirOverride(dir.path());
  EXPECT_EQ(AppPaths::ConfigDir(), dir.path());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // The override is static state that would outlast this test, while the folder it names is
  // deleted together with dir.
  AppPaths::SetConfigDirOverride(QString());
}

INSTANTIATE_TEST_SUITE_P(Ways, ConfigSeeding, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& way) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names.
                           return std::string(way.param.name);
                         });

}  // namespace
}  // namespace ordal
