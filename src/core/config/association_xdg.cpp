/*
 * Answers registry-style calls from the files of an XDG desktop. A key goes through parse, and the
 * part it names decides which file is read or rewritten. Apart from the two folder paths and two
 * changed flags nothing is held in memory, so a read opens its file afresh and a change reads,
 * alters and writes back the content. Writing the package or the desktop entry raises a flag that
 * NotifyChanged consumes, so the caches follow only once the caller has called it after its
 * changes. The state file also records what was added to the user's folders, and the clean-up
 * after the last association works from that record.
 */
#include "config/association_xdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

#include "files/safe_save.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

const QString kDefaultGroup = QStringLiteral("[Default Applications]");

// Gives the extension back in lower case when it is one of AssociationKinds, otherwise an empty
// string, which parse takes as "not ours".
QString knownExtension(const QString& ext) {
  QString lower = ext.toLower();
  for (const AssociationKind& kind : AssociationKinds())
    if (kind.extension == lower) return lower;
  return {};
}

[[noreturn]] void failWrite(const QString& path) {
  throw OrdalError(QStringLiteral("无法写入文件 %1.").arg(QDir::toNativeSeparators(path)));
}

// The folders on the way to `folder` that do not exist yet, the outermost first.
QStringList missingFolders(const QString& folder) {
  // Climbs from the folder to the nearest ancestor that exists. With only /a present, /a/b/c gives
  // /a/b, /a/b/c. Callers must ask before mkpath, for afterwards nothing is missing and nothing
  // would be recorded.
  QStringList missing;
  for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at);) {
    missing.prepend(at);
    const QString up = QFileInfo(at).absolutePath();
    // The root is its own parent; without this stop the loop would not end if even the root were
    // reported missing.
    if (up == at) break;
    at = up;
  }
  return missing;
}

// Hidden and system entries count as content, and a folder that does not exist is not "empty", so
// callers never try to remove it.
bool isEmptyFolder(const QString& folder) {
  const QDir dir(folder);
  return dir.exists() &&
         dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Keys of the state file that record what was added. They share the prefix "created/", which
// anyAssociation skips, so a new record must keep that prefix or it would count as an association
// and block the final clean-up.
const QString kCreatedFolders = QStringLiteral("created/folders");
const QString kCreatedMimeApps = QStringLiteral("created/mimeapps");  // the file itself
const QString kCreatedGroup = QStringLiteral("created/group");        // its default group
const QString kCreatedGroupGap = QStringLiteral("created/gap");       // the blank line before it
const QString kCreatedMimeCache = QStringLiteral("created/mimecache");
const QString kCreatedDesktopCache = QStringLiteral("created/desktopcache");

// A file that is already gone is fine; the error is raised only when an existing file cannot be
// removed.
void removeFile(const QString& path) {
  if (QFile::exists(path) && !QFile::remove(path)) failWrite(path);
}

// A file that cannot be opened reads as no lines. The final line break would give an empty last
// element, which is dropped: "a\nb\n" gives a, b. Carriage returns stay in the lines, so callers
// trim before they compare.
QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The reverse of readLines: every line gets its line break, and no lines give no bytes at all
// rather than one blank line.
QByteArray joinLines(const QStringList& lines) {
  return lines.isEmpty() ? QByteArray()
                         : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The string escapes of a desktop entry's values: the character and the letter after the
// backslash. A space may be written "\s" too; this program never writes it so.
struct StringEscape {
  char16_t plain;
  char16_t letter;
};
const StringEscape kStringEscapes[] = {{u'\\', u'\\'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}};

// No value means the character is written as it stands.
std::optional<QChar> escapeLetterOf(QChar plain) {
  for (const StringEscape& e : kStringEscapes)
    if (plain == e.plain) return QChar(e.letter);
  return std::nullopt;
}

// The space is handled apart from the table because it is read but not written; in the table,
// escapeLetterOf would turn spaces in a path into "\s".
std::optional<QChar> plainOfEscape(QChar letter) {
  if (letter == u's') return QChar(u' ');
  for (const StringEscape& e : kStringEscapes)
    if (letter == e.letter) return QChar(e.plain);
  return std::nullopt;
}

// The program path inside a desktop entry's Exec: a quoted argument whose reserved
// characters are escaped, then the string escape of the file format (a line break or a tab
// in the path must not end the entry's line), "%" doubled.
QString execFor(const QString& program) {
  // The order of the two passes matters: the backslashes added for the quoted argument must
  // themselves pass through the string escape. A path a$b becomes a\$b and then a\\$b; a single
  // backslash in the path ends up as four.
  QString arg;
  for (const QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      arg += QLatin1Char('\\');
    arg += c;
  }
  QString escaped;
  for (const QChar c : arg) {
    if (const std::optional<QChar> letter = escapeLetterOf(c)) {
      escaped += QLatin1Char('\\');
      escaped += *letter;
    } else {
      escaped += c;
    }
  }
  // Doubled because a lone "%" starts a field code in Exec. The "%f" added below comes after this
  // step and so stays a real field code.
  escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return QLatin1Char('"') + escaped + QStringLiteral("\" %f");
}

// Undoes execFor in the opposite order: string escape, then quoting, then "%%". The value
// "/opt/a\\$b" %f first becomes "/opt/a\$b" %f and then the path /opt/a$b.
QString programOfExec(const QString& exec) {
  QString value;  // undo the string escape
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const std::optional<QChar> plain = exec[i] == QLatin1Char('\\') && i + 1 < exec.size()
                                           ? plainOfEscape(exec[i + 1])
                                           : std::nullopt;
    // A pair that is no known escape keeps its backslash, and the character after it is looked at
    // on the next round.
    if (plain) {
      value += *plain;
      ++i;
    } else {
      value += exec[i];
    }
  }
  QString program;
  if (value.startsWith(QLatin1Char('"'))) {
    // Stops at the first quote without a backslash before it, which drops the closing quote and
    // the "%f" behind it.
    for (qsizetype i = 1; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
      if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) ++i;
      program += value[i];
    }
  } else {
    // An unquoted command ends at its first space.
    program = value.section(QLatin1Char(' '), 0, 0);
  }
  return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The program path of a registry open command: "path" %1.
QString programOfCommand(const QString& command) {
  // The exact tail is tried first so that a quote inside the path survives. "/opt/x" %1 has 11
  // characters; less the opening quote and the 4 of the tail, 6 remain: /opt/x. The size check
  // keeps the tail's own quote from serving as the opening one as well.
  const QString tail = QStringLiteral("\" %1");
  if (command.startsWith(QLatin1Char('"')) && command.endsWith(tail) &&
      command.size() > tail.size())
    return command.mid(1, command.size() - 1 - tail.size());
  // Any other arguments: what stands between the first two quotes or, without quotes, before the
  // first space.
  if (command.startsWith(QLatin1Char('"'))) return command.section(QLatin1Char('"'), 1, 1);
  return command.section(QLatin1Char(' '), 0, 0);
}

// The tools warn about folders outside the search path; that is no concern of the user's.
void runQuietly(const QString& program, const QString& folder) {
  // A tool that does not start is passed over, and its exit code is not looked at. The wait is
  // limited to 30 seconds; destroying the QProcess then ends a tool that is still running.
  QProcess process;
  process.start(program, {folder});
  if (process.waitForStarted()) process.waitForFinished(30000);
}

// A handler value may be a list: "ordal.desktop;other.desktop;" gives ordal.desktop, the entry
// that counts as the default here.
QString firstHandler(const QString& list) { return list.section(QLatin1Char(';'), 0, 0).trimmed(); }

}  // namespace

XdgAssociationRegistry::XdgAssociationRegistry()
    : XdgAssociationRegistry(
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) {}

XdgAssociationRegistry::XdgAssociationRegistry(const QString& dataHome, const QString& configHome)
    : dataHome_(dataHome), configHome_(configHome) {}

// Drops the leading dot, so the extension must carry one.
QString XdgAssociationRegistry::MimeTypeOf(const QString& extension) {
  return QStringLiteral("application/x-ordal-") + extension.mid(1).toLower();
}

QString XdgAssociationRegistry::PackagePath() const {
  return dataHome_ + QStringLiteral("/mime/packages/ordal.xml");
}
QString XdgAssociationRegistry::DesktopPath() const {
  return dataHome_ + QStringLiteral("/applications/") + DesktopId();
}
QString XdgAssociationRegistry::MimeAppsPath() const {
  return configHome_ + QStringLiteral("/mimeapps.list");
}
QString XdgAssociationRegistry::StatePath() const {
  return dataHome_ + QStringLiteral("/ordal/associations.ini");
}

// Keys are compared in lower case, as registry keys ignore case. ".agf" is an extension key,
// "quelmordal.agf" a class and "quelmordal.agf\shell\open\command" its command. Whatever does not
// match stays Part::None.
XdgAssociationRegistry::Target XdgAssociationRegistry::parse(const QString& key) {
  const QStringList parts = key.toLower().split(QLatin1Char('\\'));
  Target t;
  if (parts.first().startsWith(QLatin1Char('.'))) {
    t.extension = knownExtension(parts.first());
    // A subkey of a known extension keeps Part::None although the extension is filled in, so
    // callers must decide by the part and not by the extension.
    if (!t.extension.isEmpty() && parts.size() == 1) t.part = Part::Extension;
    return t;
  }
  const QString prefix = QStringLiteral("quelmordal");
  if (!parts.first().startsWith(prefix)) return t;
  t.extension = knownExtension(parts.first().mid(prefix.size()));
  if (t.extension.isEmpty()) return t;
  const QString rest = QStringList(parts.mid(1)).join(QLatin1Char('\\'));
  if (rest.isEmpty())
    t.part = Part::Class;
  else if (rest == QLatin1String("shell") || rest == QLatin1String("shell\\open"))
    t.part = Part::ClassPath;
  else if (rest == QLatin1String("shell\\open\\command"))
    t.part = Part::Command;
  else if (rest == QLatin1String("defaulticon"))
    t.part = Part::Icon;
  return t;
}

bool XdgAssociationRegistry::KeyExists(const QString& key) const {
  const Target t = parse(key);
  // For a key that is not ours the extension may be empty and this type meaningless; the
  // Part::None case does not use it.
  const QString mime = MimeTypeOf(t.extension);
  switch (t.part) {
    case Part::Extension:
      // The key has no file of its own: it exists while the type has a default handler or a
      // previous owner is remembered.
      return defaultHandler(mime).has_value() ||
             stateValue(QStringLiteral("previous"), t.extension).has_value();
    case Part::Class:
      // One of the three pieces is enough, the same three that DeleteKey clears, so a half-removed
      // class still shows as present.
      return readPackage().contains(t.extension) || readDesktop().mimeTypes.contains(mime) ||
             stateValue(QStringLiteral("icons"), t.extension).has_value();
    case Part::ClassPath:
    case Part::Command:
      // The command and the keys above it stand or fall with the type's place in the desktop
      // entry's list.
      return readDesktop().mimeTypes.contains(mime);
    case Part::Icon:
      return stateValue(QStringLiteral("icons"), t.extension).has_value();
    case Part::None:
      break;
  }
  return false;
}

std::optional<QString> XdgAssociationRegistry::Value(const QString& key,
                                                     const QString& name) const {
  const Target t = parse(key);
  const QString mime = MimeTypeOf(t.extension);
  const bool isDefault = name.isEmpty();
  switch (t.part) {
    case Part::Extension: {
      if (name.compare(AssociationOldValueName(), Qt::CaseInsensitive) == 0)
        return stateValue(QStringLiteral("previous"), t.extension);
      if (!isDefault) return std::nullopt;
      // A list led by our entry reads as the class name. Any other value is returned whole, list
      // included, so it can be stored as the previous owner and written back unchanged.
      std::optional<QString> handler = defaultHandler(mime);
      if (handler && firstHandler(*handler) == DesktopId())
        return AssociationClassName(t.extension);
      return handler;
    }
    case Part::Class: {
      const QMap<QString, QString> types = readPackage();
      // Asks the map for the key, not for a non-empty text: a type without a description has an
      // empty value, which differs from no value.
      if (!isDefault || !types.contains(t.extension)) return std::nullopt;
      return types.value(t.extension);
    }
    case Part::Command: {
      const Desktop desktop = readDesktop();
      if (!isDefault || !desktop.mimeTypes.contains(mime)) return std::nullopt;
      // Rebuilt in the form that programOfCommand takes apart again.
      return QLatin1Char('"') + desktop.program + QStringLiteral("\" %1");
    }
    case Part::Icon:
      if (!isDefault) return std::nullopt;
      return stateValue(QStringLiteral("icons"), t.extension);
    case Part::ClassPath:
    case Part::None:
      break;
  }
  return std::nullopt;
}

void XdgAssociationRegistry::SetValue(const QString& key, const QString& name,
                                      const QString& value) {
  const Target t = parse(key);
  const QString mime = MimeTypeOf(t.extension);
  const bool isDefault = name.isEmpty();
  if (t.part == Part::Extension && isDefault) {
    // The counterpart of the reading side: the class name is turned into the desktop entry's id,
    // and other values go into mimeapps.list as given.
    const bool ours = value.compare(AssociationClassName(t.extension), Qt::CaseInsensitive) == 0;
    setDefaultHandler(mime, ours ? DesktopId() : value);
  } else if (t.part == Part::Extension &&
             name.compare(AssociationOldValueName(), Qt::CaseInsensitive) == 0) {
    setStateValue(QStringLiteral("previous"), t.extension, value);
  } else if (t.part == Part::Class && isDefault) {
    // The package is rewritten whole, so the other types have to be read first or they would be
    // lost.
    QMap<QString, QString> types = readPackage();
    types[t.extension] = value;
    writePackage(types);
  } else if (t.part == Part::Command && isDefault) {
    // All types share one desktop entry with one program, so setting the command of one class
    // changes it for the others too. The type is added once, however often the command is set.
    Desktop desktop = readDesktop();
    desktop.program = programOfCommand(value);
    if (!desktop.mimeTypes.contains(mime)) desktop.mimeTypes << mime;
    writeDesktop(desktop);
  } else if (t.part == Part::Icon && isDefault) {
    setStateValue(QStringLiteral("icons"), t.extension, value);
  } else {
    // Unlike DeleteValue, which passes over what it does not know, a write with no place to go is
    // an error. This includes named values of a class and the keys "shell" and "shell\open".
    throw OrdalError(QStringLiteral("无法写入注册表项 %1.").arg(key));
  }
}

void XdgAssociationRegistry::DeleteValue(const QString& key, const QString& name) {
  const Target t = parse(key);
  if (t.part == Part::Extension &&
      name.compare(AssociationOldValueName(), Qt::CaseInsensitive) == 0)
    setStateValue(QStringLiteral("previous"), t.extension, std::nullopt);
  else if (t.part == Part::Extension && name.isEmpty())
    setDefaultHandler(MimeTypeOf(t.extension), std::nullopt);
}

// For an extension, the default handler goes whoever it names, together with the previous owner.
// For a class, its description, its type in the desktop entry and its icon go. Keys below a class
// are left alone here.
void XdgAssociationRegistry::DeleteKey(const QString& key) {
  const Target t = parse(key);
  const QString mime = MimeTypeOf(t.extension);
  if (t.part == Part::Extension) {
    if (defaultHandler(mime)) setDefaultHandler(mime, std::nullopt);
    if (stateValue(QStringLiteral("previous"), t.extension))
      setStateValue(QStringLiteral("previous"), t.extension, std::nullopt);
  } else if (t.part == Part::Class) {
    QMap<QString, QString> types = readPackage();
    // Writing only after a real removal keeps the changed flag down, so deleting an absent class
    // does not make NotifyChanged run the tools.
    if (types.remove(t.extension) > 0) writePackage(types);
    Desktop desktop = readDesktop();
    if (desktop.mimeTypes.removeAll(mime) > 0) writeDesktop(desktop);
    if (stateValue(QStringLiteral("icons"), t.extension))
      setStateValue(QStringLiteral("icons"), t.extension, std::nullopt);
  }
}

// The desktop's caches are rebuilt only where a file of ours changed. Once no association is
// left, what the program added is taken away again: the caches it made, the folders it made
// and its state, so that the user's folders are as they were before the first association.
void XdgAssociationRegistry::NotifyChanged() {
  const bool nothingLeft = !anyAssociation();
  const QString mime = dataHome_ + QStringLiteral("/mime");
  const QString packages = mime + QStringLiteral("/packages");
  const QString applications = dataHome_ + QStringLiteral("/applications");
  if (packageChanged_) {
    // A package of another program keeps the MIME cache needed even when ours is gone; the tool is
    // then run instead, so that the cache forgets our types.
    const bool othersLeft = QDir(packages).exists() && !isEmptyFolder(packages);
    if (!othersLeft && created(kCreatedMimeCache)) {
      // Made from our package alone: nothing of it describes anything any more.
      const QDir dir(mime);
      for (const QFileInfo& entry :
           dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.fileName() != QLatin1String("packages"))
          entry.isDir() ? QDir(entry.filePath()).removeRecursively()
                        : QFile::remove(entry.filePath());
      // The packages folder itself is kept in the loop above; removeWhatWeCreated takes it later
      // if it is on record and empty.
      setCreated(kCreatedMimeCache, false);
    } else if (QDir(packages).exists()) {
      const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
      if (!tool.isEmpty()) {
        // Must be looked up before the tool runs, because the tool writes mime.cache and
        // afterwards the cache would seem to have been there already.
        if (!QFileInfo::exists(mime + QStringLiteral("/mime.cache")))
          setCreated(kCreatedMimeCache, true);
        runQuietly(tool, mime);
      }
    }
  }
  if (desktopChanged_) {
    const QString cache = applications + QStringLiteral("/mimeinfo.cache");
    const bool entriesLeft =
        !QDir(applications).entryList({QStringLiteral("*.desktop")}, QDir::Files).isEmpty();
    // The same rule as for the MIME cache: it is deleted only if it is recorded as ours and no
    // desktop entry of any program is left to describe.
    if (!entriesLeft && created(kCreatedDesktopCache)) {
      QFile::remove(cache);
      setCreated(kCreatedDesktopCache, false);
    } else if (QDir(applications).exists()) {
      const QString tool =
          QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
      if (!tool.isEmpty()) {
        if (!QFileInfo::exists(cache)) setCreated(kCreatedDesktopCache, true);
        runQuietly(tool, applications);
      }
    }
  }
  // Lowered so that a second call without new changes does not run the tools again.
  packageChanged_ = desktopChanged_ = false;
  // Has to come last, since it deletes the state file that the created() checks above read.
  if (nothingLeft) removeWhatWeCreated();
}

// Looks at every place an association can leave a trace: our two files, the state's own values and
// the default handlers.
bool XdgAssociationRegistry::anyAssociation() const {
  if (QFileInfo::exists(PackagePath()) || QFileInfo::exists(DesktopPath())) return true;
  QSettings state(StatePath(), QSettings::IniFormat);
  // Records of what was added are no association; counting them would keep the clean-up from ever
  // starting.
  for (const QString& key : state.allKeys())
    if (!key.startsWith(QLatin1String("created/"))) return true;
  // A default that still names our entry counts even when the entry's file is gone.
  for (const AssociationKind& kind : AssociationKinds()) {
    const std::optional<QString> handler = defaultHandler(MimeTypeOf(kind.extension));
    if (handler && firstHandler(*handler) == DesktopId()) return true;
  }
  return false;
}

void XdgAssociationRegistry::removeWhatWeCreated() {
  // The list is copied out and the QSettings closed before its file is deleted.
  QStringList folders;
  {
    QSettings state(StatePath(), QSettings::IniFormat);
    folders = state.value(kCreatedFolders).toStringList();
  }
  // Goes before the folders, because its own folder may be on the list and is removed only when
  // empty.
  removeFile(StatePath());
  // The innermost first; a folder that holds anything now is no longer ours alone.
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& folder : folders)
    if (isEmptyFolder(folder)) QDir().rmdir(folder);
}

// --- what the program added ---

bool XdgAssociationRegistry::created(const QString& key) const {
  // A missing record reads as false, which is how setCreated stores false.
  QSettings state(StatePath(), QSettings::IniFormat);
  return state.value(key, false).toBool();
}

void XdgAssociationRegistry::setCreated(const QString& key, bool value) {
  // Without this return, recording a false that is already the case would create the state file
  // and its folder for nothing.
  if (value == created(key)) return;
  writeState([&](QSettings& state) {
    if (value)
      state.setValue(key, true);
    else
      state.remove(key);
  });
}

namespace {

// Adds to the recorded list and skips known folders, since a folder the user deleted may be made a
// second time.
void noteFolders(QSettings& state, const QStringList& made) {
  if (made.isEmpty()) return;
  QStringList folders = state.value(kCreatedFolders).toStringList();
  for (const QString& folder : made)
    if (!folders.contains(folder)) folders << folder;
  state.setValue(kCreatedFolders, folders);
}

}  // namespace

void XdgAssociationRegistry::writeFile(const QString& path, const QByteArray& content) {
  const QString folder = QFileInfo(path).absolutePath();
  // Taken before mkpath, which would leave nothing to find.
  const QStringList missing = missingFolders(folder);
  if (!QDir().mkpath(folder)) failWrite(path);
  // Recorded before the content is saved, so that folders already made are known for the clean-up
  // even if the save fails.
  if (!missing.isEmpty()) writeState([&](QSettings& state) { noteFolders(state, missing); });
  SafeSave::SaveBytes(path, content);
}

// The path for all changes to the state file. It makes and notes its own folder instead of using
// writeFile, which itself calls writeState to note folders.
void XdgAssociationRegistry::writeState(const std::function<void(QSettings&)>& change) {
  const QString folder = QFileInfo(StatePath()).absolutePath();
  const QStringList missing = missingFolders(folder);
  if (!QDir().mkpath(folder)) failWrite(StatePath());
  QSettings state(StatePath(), QSettings::IniFormat);
  noteFolders(state, missing);
  change(state);
  // Forces the write now, so that a failure shows in status() and can be reported; left to the
  // destructor it would go unnoticed.
  state.sync();
  if (state.status() != QSettings::NoError) failWrite(StatePath());
}

// --- mimeapps.list ---

namespace {

bool isEntryFor(const QString& line, const QString& mimeType) {
  // The "=" has to be checked, because section() returns the whole line when there is none, and a
  // bare type name would pass as an entry. Trimming accepts "type = handler" as well.
  return line.contains(QLatin1Char('=')) &&
         line.section(QLatin1Char('='), 0, 0).trimmed() == mimeType;
}

}  // namespace

// The desktop reads repeated groups as one and takes the last of repeated keys.
std::optional<QString> XdgAssociationRegistry::defaultHandler(const QString& mimeType) const {
  bool inGroup = false;
  std::optional<QString> handler;
  for (const QString& raw : readLines(MimeAppsPath())) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('[')))
      inGroup = line == kDefaultGroup;
    else if (inGroup && isEntryFor(line, mimeType))
      handler = line.section(QLatin1Char('='), 1).trimmed();
  }
  // No value means no entry; an entry with nothing after its "=" gives an empty string.
  return handler;
}

// The type keeps one entry, in the place of its first: repeated ones would outvote it.
void XdgAssociationRegistry::setDefaultHandler(const QString& mimeType,
                                               const std::optional<QString>& handler) {
  // The positions below count in this list, not in the file: repeated entries are left out while
  // it is filled, so lines.size() is the index the current line is about to get.
  QStringList lines;
  qsizetype groupAt = -1;   // the first [Default Applications]
  qsizetype groupEnd = -1;  // the line after that group
  qsizetype entryAt = -1;
  bool inGroup = false;
  for (const QString& raw : readLines(MimeAppsPath())) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // The first header after the group closes it, even one that opens [Default Applications]
      // again.
      if (groupAt >= 0 && groupEnd < 0) groupEnd = lines.size();
      inGroup = line == kDefaultGroup;
      if (inGroup && groupAt < 0) groupAt = lines.size();
    } else if (inGroup && isEntryFor(line, mimeType)) {
      // Skips the line, which drops the repeated entry from the file when it is written back.
      if (entryAt >= 0) continue;
      entryAt = lines.size();
    }
    lines << raw;
  }
  if (groupAt >= 0 && groupEnd < 0) groupEnd = lines.size();
  const QString entry = handler ? mimeType + QLatin1Char('=') + *handler : QString();
  // Asked before anything is written, as it decides whether the file is later ours to delete.
  const bool fileExisted = QFileInfo::exists(MimeAppsPath());
  if (entryAt >= 0) {
    if (handler) {
      lines[entryAt] = entry;
    } else {
      lines.removeAt(entryAt);
      --groupEnd;
      dropEmptyGroupWeAdded(lines, groupAt, groupEnd);
    }
  } else if (handler) {
    // The new group goes to the end, after a blank line unless the file is empty or already ends
    // in one. Group, blank line and file are recorded separately, so that each can be taken back
    // by itself.
    if (groupAt < 0) {
      const bool gap = !lines.isEmpty() && !lines.last().trimmed().isEmpty();
      if (gap) lines << QString();
      lines << kDefaultGroup << entry;
      setCreated(kCreatedGroup, true);
      setCreated(kCreatedGroupGap, gap);
      setCreated(kCreatedMimeApps, !fileExisted);
    } else {
      // after the group's last entry, before the blank lines that separate groups
      qsizetype at = groupEnd;
      while (at > groupAt + 1 && lines[at - 1].trimmed().isEmpty()) --at;
      // With the header at 0, an entry at 1, a blank line at 2 and the next group at 3, the
      // position moves from 3 back to 2. The bound groupAt + 1 keeps the entry below its header
      // when the group holds nothing but blank lines.
      lines.insert(at, entry);
    }
  } else {
    // Nothing to remove: the user's file is not rewritten.
    return;
  }
  // Left without lines, the file is deleted only if it was recorded as added; a file the user
  // already had stays, empty.
  if (lines.isEmpty() && created(kCreatedMimeApps)) {
    removeFile(MimeAppsPath());
    setCreated(kCreatedMimeApps, false);
    return;
  }
  writeFile(MimeAppsPath(), joinLines(lines));
}

// The [Default Applications] group the program added goes again with its last entry, with
// the blank line it put before it.
void XdgAssociationRegistry::dropEmptyGroupWeAdded(QStringList& lines, qsizetype groupAt,
                                                   qsizetype groupEnd) {
  // A group the user had before stays, even when it is empty.
  if (groupAt < 0 || !created(kCreatedGroup)) return;
  // Anything but blank lines, a comment included, keeps the group. The record stays too, so a
  // later removal can still take it away.
  for (qsizetype i = groupAt + 1; i < groupEnd; ++i)
    if (!lines[i].trimmed().isEmpty()) return;
  lines.remove(groupAt, groupEnd - groupAt);
  // The line before the group is looked at again, since the file may have been edited since; only
  // a blank one is removed.
  if (created(kCreatedGroupGap) && groupAt > 0 && lines[groupAt - 1].trimmed().isEmpty())
    lines.removeAt(groupAt - 1);
  setCreated(kCreatedGroup, false);
  setCreated(kCreatedGroupGap, false);
}

// --- ordal.xml ---

QMap<QString, QString> XdgAssociationRegistry::readPackage() const {
  // The variable extension carries the current mime-type from its start tag to its end tag, so a
  // comment inside an unknown type is not assigned to one of ours. Malformed XML ends the loop,
  // and the types read so far are returned.
  QMap<QString, QString> types;
  QFile file(PackagePath());
  if (!file.open(QIODevice::ReadOnly)) return types;
  QXmlStreamReader xml(&file);
  QString extension;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("mime-type")) {
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      extension.clear();
      for (const AssociationKind& kind : AssociationKinds())
        if (MimeTypeOf(kind.extension) == type) extension = kind.extension;
      // Entered with an empty text first, so that a type without a comment still counts as
      // present.
      if (!extension.isEmpty()) types[extension] = QString();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("comment") &&
               !extension.isEmpty() && !xml.attributes().hasAttribute(QLatin1String("xml:lang"))) {
      // Translated comments, those with xml:lang, are passed over; otherwise the last translation
      // would replace the description.
      types[extension] = xml.readElementText();
    } else if (xml.isEndElement() && xml.name() == QLatin1String("mime-type")) {
      extension.clear();
    }
  }
  return types;
}

void XdgAssociationRegistry::writePackage(const QMap<QString, QString>& types) {
  // Raised for a removal as well, because the MIME cache has to forget the types.
  packageChanged_ = true;
  // Without types the file goes altogether, which lets NotifyChanged see an empty packages folder.
  if (types.isEmpty()) {
    removeFile(PackagePath());
    return;
  }
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("mime-info"));
  xml.writeDefaultNamespace(
      QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
  // Follows the order of AssociationKinds, so the same types give the same file in whatever order
  // they were set.
  for (const AssociationKind& kind : AssociationKinds()) {
    if (!types.contains(kind.extension)) continue;
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), MimeTypeOf(kind.extension));
    xml.writeTextElement(QStringLiteral("comment"), types.value(kind.extension));
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + kind.extension);
    // Closes the mime-type; the glob was written as an empty element and needs no end.
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  writeFile(PackagePath(), out);
}

// --- ordal.desktop ---

XdgAssociationRegistry::Desktop XdgAssociationRegistry::readDesktop() const {
  // Takes just the program and the types. The other lines are written anew from fixed text by
  // writeDesktop, so changes made to them by hand do not last. A missing file gives an empty
  // program and no types.
  Desktop desktop;
  for (const QString& raw : readLines(DesktopPath())) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1String("Exec=")))
      desktop.program = programOfExec(line.mid(5));
    else if (line.startsWith(QLatin1String("MimeType=")))
      desktop.mimeTypes = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  return desktop;
}

void XdgAssociationRegistry::writeDesktop(const Desktop& desktop) {
  desktopChanged_ = true;
  // An entry that opens nothing is removed rather than kept with an empty list.
  if (desktop.mimeTypes.isEmpty()) {
    removeFile(DesktopPath());
    return;
  }
  const QStringList lines = {
      QStringLiteral("[Desktop Entry]"),
      QStringLiteral("Type=Application"),
      QStringLiteral("Name=代发代扣"),
      QStringLiteral("Exec=") + execFor(desktop.program),
      QStringLiteral("Icon=ordal"),
      QStringLiteral("MimeType=") + desktop.mimeTypes.join(QLatin1Char(';')) + QLatin1Char(';'),
      QStringLiteral("Terminal=false"),
      // The entry shares its name with the installed one and hides it: it must stay in the menu.
      QStringLiteral("Categories=Office;Finance;"),
  };
  writeFile(DesktopPath(), joinLines(lines));
}

// --- associations.ini ---

std::optional<QString> XdgAssociationRegistry::stateValue(const QString& group,
                                                          const QString& extension) const {
  QSettings state(StatePath(), QSettings::IniFormat);
  // The dot is dropped: ".agf" in the group "previous" is stored as previous/agf.
  const QString key = group + QLatin1Char('/') + extension.mid(1);
  // Tells a missing value from a stored empty one.
  if (!state.contains(key)) return std::nullopt;
  return state.value(key).toString();
}

void XdgAssociationRegistry::setStateValue(const QString& group, const QString& extension,
                                           const std::optional<QString>& value) {
  // Removing from a state file that does not exist must not create it.
  if (!value && !QFileInfo::exists(StatePath())) return;
  bool empty = false;
  writeState([&](QSettings& state) {
    const QString key = group + QLatin1Char('/') + extension.mid(1);
    if (value)
      state.setValue(key, *value);
    else
      state.remove(key);
    empty = state.allKeys().isEmpty();
  });
  // Done after writeState has returned and closed its QSettings. While any record of added things
  // remains, the file is not empty and stays for the clean-up.
  if (empty) removeFile(StatePath());
}

}  // namespace ordal
