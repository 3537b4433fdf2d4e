#include "files/safe_save_group.h"

#include "text/ordal_error.h"

namespace ordal {

SafeSaveGroup::SafeSaveGroup() = default;

SafeSaveGroup::~SafeSaveGroup() = default;

SafeSave& SafeSaveGroup::Add(const QString& target) {
  saves_.push_back(std::make_unique<SafeSave>(target));
  return *saves_.back();
}

void SafeSaveGroup::Commit() {
  for (const auto& save : saves_) save->prepareInGroup();
  for (const auto& save : saves_) save->keepOld();
  for (size_t i = 0; i < saves_.size(); ++i) {
    try {
      saves_[i]->replaceInGroup();
    } catch (const OrdalError&) {
      for (size_t j = 0; j < i; ++j) saves_[j]->putBack();
      throw;
    }
  }
  for (const auto& save : saves_) save->finishInGroup();
}

}  // namespace ordal
