/*
 * Assigns and frees an ObjectName's storage: a text of up to kInline bytes is copied into the
 * in-place bytes with its size in the tag byte, a longer one into a new heap block whose pointer
 * and size fill the first bytes, with the tag set to kOnHeap.
 */
#include "sim/game/object_name.h"

namespace sim {

ObjectName& ObjectName::operator=(std::string_view text) {
  if (text.size() <= kInline) {
    Release();
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kTag] = static_cast<unsigned char>(text.size());
    return *this;
  }
  // Allocating and copying before Release means a bad_alloc leaves the old name intact.
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  const std::size_t size = text.size();
  Release();
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
  bytes_[kTag] = kOnHeap;
  return *this;
}

void ObjectName::Release() noexcept {
  if (bytes_[kTag] == kOnHeap) {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    delete[] data;
  }
  // Tag 0 reads as an empty in-place name, so a released name views as empty.
  bytes_[kTag] = 0;
}

}  // namespace sim
