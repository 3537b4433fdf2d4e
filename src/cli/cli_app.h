#pragma once

#include <QStringList>

namespace ordal::cli {

// Exit codes: 0 success, 1 failure (the system's message on standard error), 2 wrong usage.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Run(const QStringList& arguments);

}  // namespace ordal::cli
