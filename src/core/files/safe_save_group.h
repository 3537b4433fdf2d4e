#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "files/safe_save.h"

namespace ordal {

// Files saved together, such as the two files of a bank return: none of the targets is
// replaced before every new file is complete and on the disk, and when replacing one of them
// fails, those already replaced get their old files back. Dropped without Commit, the group
// leaves every target as it was. The targets are replaced in the order they were added, so a
// program killed between two of them leaves the earlier ones new and the later ones old (a
// copy kept of a file is added before the file, and is never behind it).
class SafeSaveGroup {
 public:
  SafeSaveGroup();
  ~SafeSaveGroup();
  SafeSaveGroup(const SafeSaveGroup&) = delete;
  SafeSaveGroup& operator=(const SafeSaveGroup&) = delete;

  // A new member; throws OrdalError as SafeSave does, and for a file the group already saves.
  SafeSave& Add(const QString& target);
  int Count() const { return int(saves_.size()); }

  // Replaces every target. Throws OrdalError; the targets are then as they were.
  void Commit();

 private:
  std::vector<std::unique_ptr<SafeSave>> saves_;
};

}  // namespace ordal
