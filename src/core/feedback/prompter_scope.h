#pragma once

#include "feedback/prompter.h"

namespace ordal {

// Installs a prompter for a scope; the default one is back also when an error passes.
class PrompterScope {
 public:
  explicit PrompterScope(Prompter* prompter) { SetPrompter(prompter); }
  ~PrompterScope() { SetPrompter(nullptr); }
  PrompterScope(const PrompterScope&) = delete;
  PrompterScope& operator=(const PrompterScope&) = delete;
};

}  // namespace ordal
