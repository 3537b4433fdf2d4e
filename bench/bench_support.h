#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace ordal {

// The peak resident memory of this process in KiB (VmHWM), -1 when unknown.
inline long VmHwmKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Starts a fresh peak: what was freed goes back to the system and the kernel forgets the mark.
inline void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the benchmarks the command line selects inside the application object the code under
// test needs.
template <class Application = QCoreApplication>
int RunBenchmarks(int argc, char** argv) {
  Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace ordal
