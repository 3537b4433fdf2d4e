/*
 * Ties a StderrPrompter and its installation to the lifetime of one object.
 */
#pragma once

#include "feedback/prompter_scope.h"
#include "stderr_prompter.h"

namespace ordal::cli {

// Installs a StderrPrompter for a scope.
class StderrPrompterScope {
 public:
  StderrPrompterScope() = default;
  StderrPrompterScope(const StderrPrompterScope&) = delete;
  StderrPrompterScope& operator=(const StderrPrompterScope&) = delete;

 private:
  StderrPrompter prompter_;
  // Declared after prompter_, whose address it takes, so that it is destroyed first, while the
  // prompter still exists.
  PrompterScope scope_{&prompter_};
};

}  // namespace ordal::cli
