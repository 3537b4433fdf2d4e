#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ordal {

// The two-byte GBK characters that the GBK converter reads as one character, no blank
// (QChar::isSpace), and writes back as the same two bytes. A text of such characters and
// printable ASCII reads as its bytes say, character for character, so it can be judged on its
// bytes. Found once, on first use, by the converters themselves.
class PlainGbkPairs {
 public:
  static const PlainGbkPairs& Table();

  bool Has(unsigned char lead, unsigned char trail) const {
    if (lead < 0x81 || lead > 0xFE) return false;
    return (bits_[std::size_t(lead - 0x81) * 32 + trail / 8] >> (trail % 8)) & 1u;
  }

 private:
  PlainGbkPairs();

  // One bit per lead byte 0x81-0xFE and trail byte 0x00-0xFF.
  std::array<uint8_t, size_t(126) * 32> bits_{};
};

}  // namespace ordal
