#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace ordal {

// Bump allocator for the byte blocks of a record table. Blocks are never freed one by one;
// the table tracks its dead bytes and rebuilds the arena when they outweigh the live ones.
class RecordTableArena {
 public:
  static constexpr size_t kChunkSize = size_t(1) << 20;

  char* Allocate(size_t size);
  void Clear();
  void Swap(RecordTableArena& other) noexcept;

 private:
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
  };
  std::vector<Chunk> chunks_;
  size_t used_ = 0;  // bytes taken in the last chunk
};

}  // namespace ordal
