#pragma once

#include <QByteArray>
#include <QString>

namespace ordal {

// How Config.dat and its backup reach the disk. Only code that holds the registry lock calls
// these, so a temporary file of ours that is found lying about belongs to a save that died.
class RegistryStorage {
 public:
  // Replaces `target` with `bytes` in one rename: the bytes go to a new file in the same folder,
  // owner-only, synced, and only then take the target's name. On failure the target is as it
  // was and no temporary file stays; a save killed at the wrong moment may leave one behind,
  // owner-only and complete, for RemoveLeftovers. A symbolic link is written through; a target
  // that is not a regular file is refused. Throws OrdalError with the system's cause.
  static void Replace(const QString& target, const QByteArray& bytes);
  // Removes what killed saves of `target` left behind.
  static void RemoveLeftovers(const QString& target);
};

}  // namespace ordal
