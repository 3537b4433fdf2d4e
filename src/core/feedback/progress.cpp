/*
 * Holds the shared guard around a worker and the bodies of the silent and the scripted sink.
 */
#include "feedback/progress.h"

#include <exception>

#include "feedback/scripted_progress.h"
#include "feedback/silent_progress.h"
#include "text/ordal_error.h"

namespace ordal {

QString Progress::CountText(int position, int maximum) {
  if (maximum == 0) return QStringLiteral("分析中...");
  return QStringLiteral("已处理 %1 笔 / 总共 %2 笔").arg(position).arg(maximum);
}

bool RunWorkGuarded(Progress& progress, const Progress::Work& work) {
  // Calling an empty std::function would throw, so no work counts as success.
  if (!work) return true;
  try {
    return work();
  } catch (const std::exception& e) {
    progress.SetStatus(ErrorTextOf(e));
  } catch (...) {
    progress.SetStatus(UnknownErrorText());
  }
  return false;
}

SilentProgress& SilentProgress::Instance() {
  static SilentProgress silent;
  return silent;
}

void ScriptedProgress::Step() { ++position_; }

void ScriptedProgress::ProcessMessages() {
  ++messages_;
  if (cancelAfter_ >= 0 && messages_ > cancelAfter_) cancelled_ = true;
}

bool ScriptedProgress::Run(const Work& work) {
  // Cancel() before Run has no effect, as the flag is reset here; the texts and the status history
  // carry over.
  maximum_ = 0;
  position_ = 0;
  messages_ = 0;
  cancelled_ = false;
  return RunWorkGuarded(*this, work);
}

}  // namespace ordal
