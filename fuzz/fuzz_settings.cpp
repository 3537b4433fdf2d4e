// ordal.ini on arbitrary bytes in the configuration folder: the settings come out as keys that
// encipher and decipher a text unchanged, or as the settings error, never as a crash.
#include <QFile>

#include "crypto/string_cipher.h"
#include "fuzz_support.h"
#include "text/ordal_error.h"

namespace {
ordal::fuzz::Environment* env = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &ordal::fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  using namespace ordal;
  fuzz::WriteFile(env->Path(QStringLiteral("ordal.ini")),
                  QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  Settings::Reset();
  try {
    const QByteArray standard = Settings::StandardKey();
    const QByteArray registry = Settings::RegistryKey();
    if (standard.isEmpty() || registry.isEmpty()) std::abort();
    for (const QByteArray& e : Settings::RejectedEmails())
      if (e.isEmpty() || e != e.trimmed()) std::abort();
    const QByteArray plain("0755001|6222000011112222");
    for (const QByteArray& key : {standard, registry}) {
      const StringCipher cipher(key);
      if (cipher.Decipher(cipher.Encipher(plain)) != plain) std::abort();
    }
  } catch (const OrdalError& e) {
    if (e.message().isEmpty()) std::abort();
  }
  return 0;
}
