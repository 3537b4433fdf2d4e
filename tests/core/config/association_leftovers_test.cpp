// Associating and removing again leaves the user's folders exactly as they were.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "config/association_store.h"
#include "config/association_xdg.h"
#include "config/file_association.h"

namespace ordal {
namespace {

const QString kProgram = QStringLiteral("/opt/ordal/bin/ordal");

// Every folder and file below `root` with its bytes; folders show as "<folder>".
QMap<QString, QByteArray> snapshot(const QString& root) {
  QMap<QString, QByteArray> tree;
  // A root that does not exist gives an empty map, whereas an existing empty one gives the single
  // entry ".". This keeps a folder left behind distinguishable from no folder at all.
  if (!QFileInfo::exists(root)) return tree;
  tree[QStringLiteral(".")] = "<folder>";
  // Hidden is essential: .local and .config start with a dot, and without the flag nothing below
  // them would be compared.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(root).relativeFilePath(path);
    if (it.fileInfo().isDir()) {
      tree[name] = "<folder>";
    } else {
      QFile f(path);
      tree[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
  }
  return tree;
}

// Lists one path per line with its byte count, in the sorted order of the map, so that a failed
// comparison prints readable text. A folder shows as (8), the length of its marker. Equal lists do
// not prove equal bytes.
std::string describe(const QMap<QString, QByteArray>& tree) {
  std::string out;
  for (auto it = tree.begin(); it != tree.end(); ++it)
    out += it.key().toStdString() + " (" + std::to_string(it.value().size()) + ")\n";
  return out;
}

// Makes the parent folders first, as QFile does not create them. A failed ASSERT leaves only this
// function, so the calling test goes on with the failure recorded.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Does nothing when the tool is not installed, so the tests also run on a machine without it.
// Otherwise it waits for the tool to end, because the caches it writes must be complete before the
// first snapshot is taken.
void runTool(const char* tool, const QString& folder) {
  const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
  if (path.isEmpty()) return;
  QProcess p;
  p.start(path, {folder});
  ASSERT_TRUE(p.waitForFinished(30000));
}

const QByteArray kOtherPackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-other\">\n"
    "    <comment>Other</comment>\n"
    "    <glob pattern=\"*.oth\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// This entry claims application/x-ordal-agf too, so the desktop cache has a line for that type
// before our program arrives and must still have it afterwards.
const QByteArray kOtherDesktop =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
    "MimeType=application/x-other;application/x-ordal-agf;\n";

// A state of the user's folders before the first association. Each one is a separate starting
// point that removal has to reproduce.
struct Setting {
  const char* name;
  // Prepares the data and config homes as the user has them.
  std::function<void(const QString& data, const QString& config)> prepare;
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

const Setting kSettings[] = {
    {"no_folders_at_all", [](const QString&, const QString&) {}},
    {"empty_folders",
     [](const QString& data, const QString& config) {
       QDir().mkpath(data);
       QDir().mkpath(config);
     }},
    {"mimeapps_without_default_group",
     [](const QString& data, const QString& config) {
       QDir().mkpath(data);
       write(config + QStringLiteral("/mimeapps.list"),
             "[Added Associations]\ntext/plain=gedit.desktop;\n");
     }},
    {"other_programs_and_their_caches",
     [](const QString& data, const QString& config) {
       write(config + QStringLiteral("/mimeapps.list"),
             "[Default Applications]\n"
             "text/html=firefox.desktop\n"
             "application/x-ordal-agf=other.desktop\n"
             "\n"
             "[Removed Associations]\n"
             "image/png=gimp.desktop;\n");
       // A foreign package and desktop entry mean that the caches built below have content of
       // their own, which removal must keep rather than delete along with ours.
       write(data + QStringLiteral("/mime/packages/other.xml"), kOtherPackage);
       write(data + QStringLiteral("/applications/other.desktop"), kOtherDesktop);
       write(data + QStringLiteral("/ordal/ordal/ordal.ini"), "[ordal]\n");
       runTool("update-mime-database", data + QStringLiteral("/mime"));
       runTool("update-desktop-database", data + QStringLiteral("/applications"));
     }},
};

// Puts both homes below one temporary folder, so a single snapshot of home() covers them together
// with parents such as .local that the store may have to create.
class AssociationLeftovers : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString data() const { return dir_.path() + QStringLiteral("/home/.local/share"); }
  QString config() const { return dir_.path() + QStringLiteral("/home/.config"); }
  QString home() const { return dir_.path() + QStringLiteral("/home"); }
  QTemporaryDir dir_;
};

TEST_P(AssociationLeftovers, RemovingEveryAssociationRestoresTheFoldersByteForByte) {
  // Made before the snapshot so that home itself counts as the user's; with no_folders_at_all the
  // snapshot then holds just the entry ".".
  QDir().mkpath(home());
  GetParam().prepare(data(), config());
  const QMap<QString, QByteArray> before = snapshot(home());

  XdgAssociationRegistry reg(data(), config());
  FileAssociation::States all;
  all.fill(true);
  ASSERT_TRUE(FileAssociation::Apply(reg, FileAssociation::Load(reg), all, kProgram));
  ASSERT_EQ(FileAssociation::Load(reg), all);
  QFile desktop(reg.DesktopPath());
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  EXPECT_TRUE(desktop.readAll().contains("\nIcon=ordal\n"));
  // Guards against an empty success: if associating had changed nothing on disk, the comparison
  // after removal would prove nothing.
  EXPECT_NE(snapshot(home()), before);

  // Taken away in two steps, as a clerk might.
  FileAssociation::States some = all;
  // The first step drops .agf and .btk and leaves the other three, so shared files are first
  // rewritten and only then removed by the second step.
  some[0] = some[3] = false;
  ASSERT_TRUE(FileAssociation::Apply(reg, all, some, kProgram));
  ASSERT_TRUE(FileAssociation::Apply(reg, some, {}, kProgram));
  const QMap<QString, QByteArray> after = snapshot(home());
  // The lists catch added or lost paths and changed sizes with a readable message. The loop below
  // then compares the bytes, which also catches a change of equal length, and it need not look for
  // extra paths because this line has done so.
  EXPECT_EQ(describe(after), describe(before));
  for (auto it = before.begin(); it != before.end(); ++it)
    EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Settings, AssociationLeftovers, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The user's own [Default Applications] group stays, even when our entries were its only ones.
TEST(AssociationLeftoversGroup, AGroupTheUserHadStaysWhenItEmpties) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString config = dir.filePath(QStringLiteral("config"));
  const QByteArray before = "[Default Applications]\n\n[Added Associations]\nx/y=z.desktop;\n";
  // The default group is empty from the start, with a blank line after it. Adding the .agk entry
  // and taking it out must return exactly these bytes, neither dropping the header nor shifting
  // the blank line.
  write(config + QStringLiteral("/mimeapps.list"), before);
  XdgAssociationRegistry reg(data, config);
  FileAssociation::States one{};
  one[1] = true;
  FileAssociation::Apply(reg, {}, one, kProgram);
  FileAssociation::Apply(reg, one, {}, kProgram);
  QFile f(config + QStringLiteral("/mimeapps.list"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// A removal that leaves other associations in place keeps the program's state and rebuilds
// only the caches of the files that changed.
TEST(AssociationLeftoversGroup, PartialRemovalKeepsWhatTheRestNeeds) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString config = dir.filePath(QStringLiteral("config"));
  XdgAssociationRegistry reg(data, config);
  FileAssociation::States two{};
  two[0] = two[2] = true;
  FileAssociation::Apply(reg, {}, two, kProgram);
  FileAssociation::States one{};
  // Index 0 (.agf) goes and index 2 (.agh) stays.
  one[2] = true;
  FileAssociation::Apply(reg, two, one, kProgram);
  // The remaining .agh association still depends on all three files, so removing .agf may rewrite
  // them but not delete them.
  EXPECT_TRUE(QFile::exists(reg.StatePath()));
  EXPECT_TRUE(QFile::exists(reg.DesktopPath()));
  EXPECT_TRUE(QFile::exists(reg.PackagePath()));
  EXPECT_EQ(FileAssociation::Load(reg), one);
  QFile list(reg.MimeAppsPath());
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  // The whole file is compared: the .agf line must be gone and no stray blank line may be left in
  // its place.
  EXPECT_EQ(list.readAll(), QByteArray("[Default Applications]\n"
                                       "application/x-ordal-agh=ordal.desktop\n"));
}

}  // namespace
}  // namespace ordal
