/*
 * Runs a joint save as passes over one list, so every new file is prepared and every old one kept
 * before the first target is replaced.
 */
#include "files/safe_save_group.h"

#include <QDir>
#include <QFileInfo>

#include "files/file_error_text.h"
#include "text/ordal_error.h"

namespace ordal {

SafeSaveGroup::SafeSaveGroup() = default;

SafeSaveGroup::~SafeSaveGroup() = default;

SafeSave& SafeSaveGroup::Add(const QString& target) {
  // Constructed before the check because only FileName() has links followed; on a clash this local
  // pointer drops the new save and the group stays unchanged.
  auto save = std::make_unique<SafeSave>(target);
  // Two members on one file: the second would silently replace the first.
  const QString path = QDir::cleanPath(QFileInfo(save->FileName()).absoluteFilePath());
  for (const auto& other : saves_)
    if (QDir::cleanPath(QFileInfo(other->FileName()).absoluteFilePath()) == path)
      throw OrdalError(
          WriteFailureText(target, QStringLiteral("与同时写入的另一个文件是同一个文件")));
  saves_.push_back(std::move(save));
  return *saves_.back();
}

void SafeSaveGroup::Commit() {
  for (const auto& save : saves_) save->prepareInGroup();
  for (const auto& save : saves_) save->keepOld();
  for (size_t i = 0; i < saves_.size(); ++i) {
    try {
      saves_[i]->replaceInGroup();
    } catch (const OrdalError&) {
      // If member 2 fails, members 0 and 1 are put back.
      for (size_t j = 0; j < i; ++j) saves_[j]->putBack();
      throw;
    }
  }
  for (const auto& save : saves_) save->finishInGroup();
}

}  // namespace ordal
