#pragma once

#include "feedback/progress.h"

namespace ordal {

// The sink of an operator nobody watches: it shows nothing and never cancels. It holds no
// state, so one instance serves every thread.
class SilentProgress : public Progress {
 public:
  void SetTitle(const QString&) override {}
  void SetCaption(const QString&) override {}
  void SetStatus(const QString&) override {}
  void SetTotal(int) override {}
  void Step() override {}
  void ProcessMessages() override {}
  bool Cancelled() const override { return false; }
  bool Run(const Work& work) override { return RunWorkGuarded(*this, work); }

  static SilentProgress& Instance();
};

}  // namespace ordal
