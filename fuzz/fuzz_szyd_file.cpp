// The Shenzhen Mobile pair on arbitrary bytes (summary, marker line, detail): imported as
// payroll and withholding, and answered from a bank return of what the import took in.
#include "fuzz_fixed_pair.h"
#include "porting/mobile_format.h"

namespace {
ordal::fuzz::Environment* env = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &ordal::fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  ordal::fuzz::FixedPairRun<ordal::MobileFormat>{env, ordal::kMobileDetailLayout}.Run(data, size);
  return 0;
}
