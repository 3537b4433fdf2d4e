/*
 * Hands out byte blocks by advancing used_ through the newest chunk; growing the vector moves only
 * the chunk owners, so returned pointers hold until their chunk is cleared.
 */
#include "records/record_table_arena.h"

#include <algorithm>

namespace ordal {

char* RecordTableArena::Allocate(size_t size) {
  if (chunks_.empty() || chunks_.back().capacity - used_ < size) {
    Chunk chunk;
    // A block over kChunkSize gets a chunk of exactly its own size.
    chunk.capacity = std::max(kChunkSize, size);
    chunk.bytes.reset(new char[chunk.capacity]);
    chunks_.push_back(std::move(chunk));
    used_ = 0;
  }
  char* p = chunks_.back().bytes.get() + used_;
  used_ += size;
  return p;
}

void RecordTableArena::Clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  used_ = 0;
}

void RecordTableArena::Swap(RecordTableArena& other) noexcept {
  chunks_.swap(other.chunks_);
  std::swap(used_, other.used_);
}

}  // namespace ordal
