/*
 * Checks how file associations are taken over, loaded and given back. One set of tests runs the
 * same steps on a memory store and on XDG files in a temporary folder, going through the common
 * registry interface of keys and named values. Further tests use the memory store's counters to
 * check how many writes and notifications Apply causes. The last group reads the XDG files
 * themselves for their exact text. Apply takes the states loaded before and the states wanted, so
 * tests usually call Load first or pass {} for a store with no associations.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "config/association_store.h"
#include "config/association_xdg.h"
#include "config/file_association.h"
#include "config/memory_association_registry.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

const QString kProgram = QStringLiteral("/opt/ordal/bin/ordal");

// The states with just one association on; index follows the order of AssociationKinds(), so
// only(0) stands for .agf and only(3) for .btk.
FileAssociation::States only(int index) {
  FileAssociation::States s{};
  s[size_t(index)] = true;
  return s;
}

// The algorithm's behaviour must be the same on every store: the memory model and the XDG
// files inside a temporary folder.
struct Backend {
  // A store to run the common tests on. make gets the test's own temporary folder, which the
  // memory store ignores.
  const char* name;
  std::function<std::unique_ptr<AssociationRegistry>(const QString& dir)> make;
};

void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

// Gives each test a fresh store. dir_ is declared before registry_ and so is destroyed after it,
// which keeps the folder in place for as long as the store exists.
class AssociationTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    registry_ = GetParam().make(dir_.path());
  }
  AssociationRegistry& reg() { return *registry_; }

  QTemporaryDir dir_;
  std::unique_ptr<AssociationRegistry> registry_;
};

TEST_P(AssociationTest, PreviousOwnerIsKeptAndGivenBack) {
  // The empty value name addresses the key's default value, which for an extension names its
  // owner. Here another program owns .agf before ours does.
  reg().SetValue(QStringLiteral(".agf"), QString(), QStringLiteral("other.desktop"));
  const FileAssociation::States loaded = FileAssociation::Load(reg());
  EXPECT_FALSE(loaded[0]);

  EXPECT_TRUE(FileAssociation::Apply(reg(), loaded, only(0), kProgram));
  EXPECT_TRUE(FileAssociation::IsAssociated(reg(), QStringLiteral(".agf")));
  // Taking over an extension must first save the owner it had, or there would be nothing to give
  // back on removal.
  EXPECT_EQ(reg().Value(QStringLiteral(".agf"), AssociationOldValueName()),
            QStringLiteral("other.desktop"));

  // {} means that no association is wanted, so the .agf just loaded as on is removed.
  EXPECT_TRUE(FileAssociation::Apply(reg(), FileAssociation::Load(reg()), {}, kProgram));
  EXPECT_EQ(reg().Value(QStringLiteral(".agf"), QString()), QStringLiteral("other.desktop"));
  // The saved owner goes once it is restored; a leftover could be mistaken for the previous owner
  // at the next association.
  EXPECT_FALSE(reg().Value(QStringLiteral(".agf"), AssociationOldValueName()).has_value());
  EXPECT_FALSE(reg().KeyExists(QStringLiteral("QUELMORDAL.agf")));
  EXPECT_FALSE(FileAssociation::IsAssociated(reg(), QStringLiteral(".agf")));
}

TEST_P(AssociationTest, NeverRegisteredExtensionLeavesNoKey) {
  FileAssociation::Associate(reg(), AssociationKinds()[1], kProgram);
  EXPECT_TRUE(FileAssociation::IsAssociated(reg(), QStringLiteral(".agk")));
  // With no previous owner nothing is saved, and that is how removal differs here: the whole
  // extension key goes instead of getting an old value back.
  EXPECT_FALSE(reg().Value(QStringLiteral(".agk"), AssociationOldValueName()).has_value());
  FileAssociation::Remove(reg(), QStringLiteral(".agk"));
  EXPECT_FALSE(reg().KeyExists(QStringLiteral(".agk")));
  EXPECT_FALSE(reg().KeyExists(QStringLiteral("QUELMORDAL.agk")));
  // The nested command key is checked separately because deleting a class must take its subkeys
  // along.
  EXPECT_FALSE(reg().KeyExists(QStringLiteral("QUELMORDAL.agk\\Shell\\Open\\Command")));
}

TEST_P(AssociationTest, AssociatingWritesClassCommandAndIcon) {
  FileAssociation::Associate(reg(), AssociationKinds()[3], kProgram);
  EXPECT_EQ(reg().Value(QStringLiteral(".btk"), QString()), QStringLiteral("QUELMORDAL.btk"));
  EXPECT_EQ(reg().Value(QStringLiteral("QUELMORDAL.btk"), QString()),
            QStringLiteral("批量开户数据文件"));
  // The quotes belong to the stored value and enclose the program path alone; %1 stands outside
  // them.
  EXPECT_EQ(reg().Value(QStringLiteral("QUELMORDAL.btk\\Shell\\Open\\Command"), QString()),
            QStringLiteral("\"/opt/ordal/bin/ordal\" %1"));
  // The icon number is 4 although this kind has index 3.
  EXPECT_EQ(reg().Value(QStringLiteral("QUELMORDAL.btk\\DefaultIcon"), QString()),
            QStringLiteral("\"/opt/ordal/bin/ordal\",4"));
  // the other four stay untouched
  const FileAssociation::States states = FileAssociation::Load(reg());
  EXPECT_EQ(states, only(3));
}

// Class names are compared with regard to case: quelmordal.agh does not count as QUELMORDAL.agh,
// so the extension loads as not associated.
TEST_P(AssociationTest, OwnerDifferingOnlyInCaseLoadsUnchecked) {
  reg().SetValue(QStringLiteral(".agh"), QString(), QStringLiteral("other.desktop"));
  FileAssociation::Associate(reg(), AssociationKinds()[2], kProgram);
  ASSERT_TRUE(FileAssociation::IsAssociated(reg(), QStringLiteral(".agh")));
  // Left early because rewriting the owner in other letters means something only to a store that
  // holds the class name as text.
  if (std::string(GetParam().name) == "xdg") return;  // the XDG store keeps no class name
  reg().SetValue(QStringLiteral(".agh"), QString(), QStringLiteral("quelmordal.agh"));
  EXPECT_FALSE(FileAssociation::IsAssociated(reg(), QStringLiteral(".agh")));
}

TEST_P(AssociationTest, AllFiveRoundTrip) {
  FileAssociation::States all;
  all.fill(true);
  EXPECT_TRUE(FileAssociation::Apply(reg(), FileAssociation::Load(reg()), all, kProgram));
  EXPECT_EQ(FileAssociation::Load(reg()), all);
  EXPECT_TRUE(FileAssociation::Apply(reg(), all, {}, kProgram));
  for (const AssociationKind& kind : AssociationKinds()) {
    // None of the five had an owner before, so each extension key has to vanish along with its
    // class.
    EXPECT_FALSE(reg().KeyExists(kind.extension)) << kind.extension.toStdString();
    EXPECT_FALSE(reg().KeyExists(AssociationClassName(kind.extension)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, AssociationTest,
    ::testing::Values(Backend{"memory",
                              [](const QString&) -> std::unique_ptr<AssociationRegistry> {
                                return std::make_unique<MemoryAssociationRegistry>();
                              }},
                      Backend{"xdg",
                              [](const QString& dir) -> std::unique_ptr<AssociationRegistry> {
                                // Neither subfolder exists yet, so the XDG store also has to
                                // create its folders in these tests.
                                return std::make_unique<XdgAssociationRegistry>(
                                    dir + QStringLiteral("/data"), dir + QStringLiteral("/config"));
                              }}),
    [](const ::testing::TestParamInfo<Backend>& backend) {
      return std::string(backend.param.name);
    });

// --- the algorithm's bookkeeping, on the memory store ---

TEST(AssociationApply, NothingChangedWritesNothingAndSendsNoNotification) {
  MemoryAssociationRegistry reg;
  FileAssociation::Associate(reg, AssociationKinds()[0], kProgram);
  // Associating has already cost some writes, so the count is taken here and compared after Apply.
  const int writes = reg.Writes();
  const FileAssociation::States loaded = FileAssociation::Load(reg);
  EXPECT_FALSE(FileAssociation::Apply(reg, loaded, loaded, kProgram));
  EXPECT_EQ(reg.Writes(), writes);
  // Zero also covers the direct Associate call above: notifying is left to Apply, and Associate
  // alone sends none.
  EXPECT_EQ(reg.Notifications(), 0);
}

TEST(AssociationApply, SeveralChangesSendOneNotification) {
  MemoryAssociationRegistry reg;
  FileAssociation::Associate(reg, AssociationKinds()[0], kProgram);
  FileAssociation::States wanted{};
  // Three associations change in one call, one off and two on, yet the desktop is told once for
  // the whole batch.
  wanted[1] = wanted[4] = true;  // .agf goes, .agk and .bth come
  EXPECT_TRUE(FileAssociation::Apply(reg, FileAssociation::Load(reg), wanted, kProgram));
  EXPECT_EQ(reg.Notifications(), 1);
  EXPECT_EQ(FileAssociation::Load(reg), wanted);
}

TEST(AssociationApply, RefusedWriteThrowsAndKeepsEarlierChanges) {
  MemoryAssociationRegistry reg;
  // The limit is used up exactly when .agf is complete, so the first write for .agk is the one
  // refused. A smaller limit would leave .agf half written, and a larger one would let .agk begin.
  reg.RefuseWritesAfter(4);  // a first association takes four writes
  FileAssociation::States all;
  all.fill(true);
  // The exception does not roll anything back: .agf stays associated.
  EXPECT_THROW(FileAssociation::Apply(reg, {}, all, kProgram), OrdalError);
  EXPECT_TRUE(FileAssociation::IsAssociated(reg, QStringLiteral(".agf")));
  EXPECT_FALSE(FileAssociation::IsAssociated(reg, QStringLiteral(".agk")));
  // What was written is told to the desktop all the same.
  EXPECT_EQ(reg.Notifications(), 1);
}

// --- the XDG files ---

class XdgFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString data() const { return dir_.path() + QStringLiteral("/data"); }
  QString config() const { return dir_.path() + QStringLiteral("/config"); }
  // A file that cannot be opened reads as empty text, so the contains checks on it fail instead of
  // passing unnoticed.
  static QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir dir_;
};

TEST_F(XdgFiles, PackageDesktopEntryAndDefaultsDescribeTheFiveExtensions) {
  XdgAssociationRegistry reg(data(), config());
  FileAssociation::States all;
  all.fill(true);
  // The space in the path makes the quotes around the program in the Exec line necessary.
  FileAssociation::Apply(reg, {}, all, QStringLiteral("/opt/my ordal/ordal"));

  const QString package = read(data() + QStringLiteral("/mime/packages/ordal.xml"));
  const QString desktop = read(data() + QStringLiteral("/applications/ordal.desktop"));
  const QString mimeapps = read(config() + QStringLiteral("/mimeapps.list"));
  // Every kind must appear in all three files under the same MIME type: the package ties the type
  // to the extension, the desktop entry says the program handles it, and mimeapps.list makes the
  // program its default.
  for (const AssociationKind& kind : AssociationKinds()) {
    const QString mime = XdgAssociationRegistry::MimeTypeOf(kind.extension);
    EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"%1\">").arg(mime)));
    EXPECT_TRUE(package.contains(QStringLiteral("<comment>%1</comment>").arg(kind.description)));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*%1\"/>").arg(kind.extension)));
    EXPECT_TRUE(desktop.contains(mime + QLatin1Char(';')));
    EXPECT_TRUE(mimeapps.contains(mime + QStringLiteral("=ordal.desktop")));
  }
  EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/my ordal/ordal\" %f\n")));
  // There was no mimeapps.list before, so the group header has to be the very first line.
  EXPECT_TRUE(mimeapps.startsWith(QStringLiteral("[Default Applications]\n")));
  // the MIME database was built from the package when the tool is there
  if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
    EXPECT_TRUE(QFile::exists(data() + QStringLiteral("/mime/globs2")));
  }
}

TEST_F(XdgFiles, OtherEntriesOfMimeappsListSurviveAndPreviousDefaultReturns) {
  // The old default ends in a semicolon while the text/html one does not. Restoring must bring
  // back the exact spelling, as the whole file is compared at the end.
  const QByteArray before =
      "[Added Associations]\n"
      "text/plain=gedit.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "text/html=firefox.desktop\n"
      "application/x-ordal-agf=oldtool.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "image/png=gimp.desktop;\n";
  write(config() + QStringLiteral("/mimeapps.list"), before);
  XdgAssociationRegistry reg(data(), config());

  FileAssociation::Apply(reg, FileAssociation::Load(reg), only(0), kProgram);
  // Read while the association is on, to show that one line was replaced and that its neighbours
  // and the later group were left alone.
  const QString during = read(config() + QStringLiteral("/mimeapps.list"));
  EXPECT_TRUE(during.contains(QStringLiteral("application/x-ordal-agf=ordal.desktop\n")));
  EXPECT_TRUE(during.contains(QStringLiteral("text/html=firefox.desktop\n")));
  EXPECT_TRUE(during.contains(QStringLiteral("image/png=gimp.desktop;\n")));

  FileAssociation::Apply(reg, FileAssociation::Load(reg), {}, kProgram);
  EXPECT_EQ(read(config() + QStringLiteral("/mimeapps.list")), QString::fromUtf8(before));
  // With the last association gone nothing needs the program's own files, the state file included.
  EXPECT_FALSE(QFile::exists(data() + QStringLiteral("/mime/packages/ordal.xml")));
  EXPECT_FALSE(QFile::exists(data() + QStringLiteral("/applications/ordal.desktop")));
  EXPECT_FALSE(QFile::exists(reg.StatePath()));
}

TEST_F(XdgFiles, RepeatedDefaultEntriesAreReadAsTheDesktopReadsThemAndLeftAsOne) {
  // Repeated groups count as one and the last of repeated keys wins.
  write(config() + QStringLiteral("/mimeapps.list"),
        "[Default Applications]\n"
        "application/x-ordal-agf=a.desktop\n"
        "application/x-ordal-agf=b.desktop\n"
        "\n"
        "[Default Applications]\n"
        "application/x-ordal-agf=c.desktop\n");
  XdgAssociationRegistry reg(data(), config());
  // a.desktop and b.desktop lose to c.desktop, the last entry of the repeated group, so c.desktop
  // is also the owner to be saved.
  EXPECT_EQ(reg.Value(QStringLiteral(".agf"), QString()), QStringLiteral("c.desktop"));
  FileAssociation::Associate(reg, AssociationKinds()[0], kProgram);
  EXPECT_TRUE(FileAssociation::IsAssociated(reg, QStringLiteral(".agf")));
  // All three old entries give way to a single one in the first group. The second group keeps its
  // header although it is now empty.
  EXPECT_EQ(read(config() + QStringLiteral("/mimeapps.list")),
            QStringLiteral("[Default Applications]\napplication/x-ordal-agf=ordal.desktop\n\n"
                           "[Default Applications]\n"));
  FileAssociation::Remove(reg, QStringLiteral(".agf"));
  EXPECT_FALSE(FileAssociation::IsAssociated(reg, QStringLiteral(".agf")));
  // Only the owner that was in effect has to return; the repeated entries are not expected back.
  EXPECT_EQ(reg.Value(QStringLiteral(".agf"), QString()), QStringLiteral("c.desktop"));
}

TEST_F(XdgFiles, ProgramPathWithReservedCharactersRoundTrips) {
  XdgAssociationRegistry reg(data(), config());
  // Holds a quote, a dollar sign, a backslash and a percent sign, each of which has a meaning of
  // its own in an Exec line.
  const QString program = QStringLiteral("/opt/a \"b\" $c\\d 100%/ordal");
  FileAssociation::Associate(reg, AssociationKinds()[0], program);
  EXPECT_EQ(reg.Value(QStringLiteral("QUELMORDAL.agf\\Shell\\Open\\Command"), QString()),
            QLatin1Char('"') + program + QStringLiteral("\" %1"));
  const QString desktop = read(data() + QStringLiteral("/applications/ordal.desktop"));
  // Two escapes are applied in turn. Quoting puts a backslash before the quote, the dollar sign
  // and the backslash, then the desktop file's string rules double every backslash. The quote thus
  // ends up behind two backslashes, and the single backslash in the path becomes four. The percent
  // sign is doubled so that it is not read as a field code.
  EXPECT_TRUE(desktop.contains(
      QStringLiteral("Exec=\"/opt/a \\\\\"b\\\\\" \\\\$c\\\\\\\\d 100%%/ordal\" %f")));
}

TEST_F(XdgFiles, LineBreaksAndTabsInTheProgramPathStayInsideItsExecLine) {
  XdgAssociationRegistry reg(data(), config());
  // Written out raw, the line break would end the Exec line and turn the rest of the path into a
  // second Exec entry.
  const QString program = QStringLiteral("/opt/a\nExec=/bin/other\r\t/ordal");
  FileAssociation::Associate(reg, AssociationKinds()[0], program);
  EXPECT_EQ(reg.Value(QStringLiteral("QUELMORDAL.agf\\Shell\\Open\\Command"), QString()),
            QLatin1Char('"') + program + QStringLiteral("\" %1"));
  const QString desktop = read(data() + QStringLiteral("/applications/ordal.desktop"));
  // Counting the key at the start of a line gives 1, as the Exec= inside the path follows an
  // escaped break and not a real one.
  EXPECT_EQ(desktop.count(QStringLiteral("\nExec=")), 1);
  EXPECT_TRUE(
      desktop.contains(QStringLiteral("Exec=\"/opt/a\\nExec=/bin/other\\r\\t/ordal\" %f\n")))
      << desktop.toStdString();
}

TEST_F(XdgFiles, DefaultFoldersComeFromTheXdgVariables) {
  // Whether each variable was set is recorded apart from its value, because qgetenv gives an empty
  // array in both cases.
  const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_DATA_HOME", data().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
  // Constructed without folders, and only after both variables point into dir_, so that the paths
  // come from them.
  XdgAssociationRegistry reg;
  EXPECT_EQ(reg.PackagePath(), data() + QStringLiteral("/mime/packages/ordal.xml"));
  EXPECT_EQ(reg.MimeAppsPath(), config() + QStringLiteral("/mimeapps.list"));
  // The EXPECT checks above do not end the test when they fail, so the environment is put back for
  // later tests either way.
  hadData ? qputenv("XDG_DATA_HOME", oldData) : qunsetenv("XDG_DATA_HOME");
  hadConfig ? qputenv("XDG_CONFIG_HOME", oldConfig) : qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace ordal
