#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace ordal {

// Saves one file so that its target is, at every moment, either the old file or the complete
// new one. The new content goes to an owner-only file in the target's own folder (unnamed
// where the file system allows it) and replaces the target in one rename once it is written
// and on the disk. A save that fails, is dropped or is killed leaves the target as it was, and
// nothing it leaves behind is readable by anyone the target does not let read it (a kill in
// the instant between naming and rename can leave the complete new file under a name of its
// own; the next save in that folder removes it). A symbolic link is followed: the file it
// names is saved. A target that is not a regular file (a folder, pipe, device or socket) is
// refused. A new file is readable and writable by its owner only; a replaced file keeps its
// mode. Every failure is an OrdalError "无法写入文件 %1: %2" naming the cause.
class SafeSave {
 public:
  // Opens the new file beside the target. Throws OrdalError.
  explicit SafeSave(const QString& target);
  // Without Commit the new content is thrown away and the target stays as it was.
  ~SafeSave();
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  // The target as the caller named it, and the file that will be replaced (links followed).
  const QString& Target() const;
  const QString& FileName() const;

  // Appends to the new content. Throws OrdalError.
  void Write(QByteArrayView bytes);
  // The new file as a device for writers that stream, readable too (a check value can be
  // computed from what is on the disk). A failed write leaves the message in errorString().
  QIODevice& Device();
  // A path under which a library that opens its files itself writes the new content.
  QString LibraryPath();
  // For a file that holds secrets: the new file is its owner's alone even where the file it
  // replaces let others read it. Before Commit.
  void SetOwnerOnly();

  // Puts the new file in the target's place. Throws OrdalError; the target is then as it was.
  void Commit();

  // Why `target` cannot be saved (it exists and is not a regular file), or nullopt.
  static std::optional<QString> Refusal(const QString& target);
  // Saves `bytes` as the whole new content of `target`. Throws OrdalError.
  static void SaveBytes(const QString& target, QByteArrayView bytes);

 private:
  friend class SafeSaveGroup;
  // The steps of a group's commit: every new file complete and named, each old target kept
  // aside, the targets replaced; on a failure those replaced are put back.
  void prepareInGroup();
  void keepOld();
  void replaceInGroup();
  void putBack();
  void finishInGroup();

  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace ordal
