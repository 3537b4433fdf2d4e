/*
 * Decodes the four-byte little-endian record header and refuses a record whose header or data
 * would pass the stream's end.
 */
#include "porting/biff8_records.h"

#include "porting/biff8_damage.h"

namespace ordal {

Biff8Record Biff8Records::At(qsizetype position) const {
  if (position < 0 || stream_.size() - position < 4) throw Biff8Damage{};
  const auto* p = reinterpret_cast<const uint8_t*>(stream_.data()) + position;
  Biff8Record record;
  record.type = uint16_t(p[0] | p[1] << 8);
  record.size = uint16_t(p[2] | p[3] << 8);
  record.offset = position + 4;
  // Compares with the bytes left; a record ending exactly at the stream's end is accepted.
  if (stream_.size() - record.offset < record.size) throw Biff8Damage{};
  return record;
}

}  // namespace ordal
