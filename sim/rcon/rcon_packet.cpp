/*
 * Turns RconPackets into little-endian, size-prefixed frames and back. RconDecoder appends
 * received bytes to one buffer read from an offset. Each Next checks the size field, waits for the
 * whole frame, verifies both terminators and then advances the offset. The first malformed frame
 * sets error_, after which Feed and Next do nothing.
 */
#include "sim/rcon/rcon_packet.h"

#include <algorithm>
#include <stdexcept>

namespace sim::rcon {
namespace {

// Writes the low byte first: 14 becomes 0E 00 00 00.
void PutInt32(std::int32_t value, std::string& out) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

std::int32_t GetInt32(const char* bytes) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) {
    bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return static_cast<std::int32_t>(bits);
}

// Past this many consumed bytes the buffer is compacted, so a long-lived connection does not
// grow it without end while copying stays rare.
constexpr std::size_t kCompactThreshold = 16 * 1024;

}  // namespace

bool RconBodyFits(std::string_view body) {
  return body.size() <= kRconMaxBodySize && body.find('\0') == std::string_view::npos;
}

void EncodeRconPacket(const RconPacket& packet, std::string& out) {
  // Checked before anything is appended, so a throw leaves `out` as it was.
  if (!RconBodyFits(packet.body)) {
    throw std::invalid_argument("RCON body is too long for one frame or holds a NUL byte");
  }
  out.reserve(out.size() + 4 + kRconMinSize + packet.body.size());
  // The size field counts the id, the type, the body and both NULs: the body "status" gives 10 + 6
  // = 16, in a 20-byte frame.
  PutInt32(static_cast<std::int32_t>(kRconMinSize + packet.body.size()), out);
  PutInt32(packet.id, out);
  PutInt32(packet.type, out);
  out.append(packet.body);
  out.push_back('\0');
  out.push_back('\0');
}

std::string EncodeRconPacket(const RconPacket& packet) {
  std::string out;
  EncodeRconPacket(packet, out);
  return out;
}

std::string_view RconDecodeErrorName(RconDecodeError error) {
  switch (error) {
    case RconDecodeError::kNone:
      return "no error";
    case RconDecodeError::kSizeTooSmall:
      return "size field below the minimum of 10";
    case RconDecodeError::kSizeTooLarge:
      return "size field above the limit";
    case RconDecodeError::kMissingTerminator:
      return "frame does not end with an empty string";
    case RconDecodeError::kMissingBodyTerminator:
      return "body is not NUL-terminated";
    case RconDecodeError::kEmbeddedNul:
      return "body holds a NUL byte";
  }
  return "unknown error";
}

RconDecoder::RconDecoder(std::int32_t max_size)
    : max_size_(std::clamp(max_size, kRconMinSize, kRconMaxSize)) {}

void RconDecoder::Feed(std::string_view bytes) {
  if (error_ != RconDecodeError::kNone) return;
  // Compacts only once more than 16 KiB has been consumed and the consumed part outweighs what is
  // left, so each copy moves fewer bytes than were consumed.
  if (start_ > kCompactThreshold && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

RconDecoder::Status RconDecoder::Next(RconPacket& out) {
  if (error_ != RconDecodeError::kNone) return Status::kError;
  const std::size_t available = buffer_.size() - start_;
  if (available < 4) return Status::kNeedMore;

  const char* frame = buffer_.data() + start_;
  const std::int32_t size = GetInt32(frame);
  // A negative size reads as below the minimum. The limit is checked on the first four bytes
  // alone, before the rest of the frame is buffered.
  if (size < kRconMinSize) {
    error_ = RconDecodeError::kSizeTooSmall;
    return Status::kError;
  }
  if (size > max_size_) {
    error_ = RconDecodeError::kSizeTooLarge;
    return Status::kError;
  }
  const auto frame_size = static_cast<std::size_t>(size) + 4;
  if (available < frame_size) return Status::kNeedMore;

  // The tail after the id and type is size - 8 bytes: the body plus two NULs. Since size is at
  // least 10, the tail is at least 2 bytes, so both terminator reads stay in range; with size 16
  // the tail is 8 bytes and the body 6.
  const std::string_view tail(frame + 12, static_cast<std::size_t>(size) - 8);
  const std::string_view body = tail.substr(0, tail.size() - 2);
  if (tail.back() != '\0') {
    error_ = RconDecodeError::kMissingTerminator;
  } else if (tail[tail.size() - 2] != '\0') {
    error_ = RconDecodeError::kMissingBodyTerminator;
  } else if (body.find('\0') != std::string_view::npos) {
    error_ = RconDecodeError::kEmbeddedNul;
  }
  // On error start_ stays put and error_ stays set, so every later Next returns kError.
  if (error_ != RconDecodeError::kNone) return Status::kError;

  out.id = GetInt32(frame + 4);
  out.type = GetInt32(frame + 8);
  out.body.assign(body);
  start_ += frame_size;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return Status::kPacket;
}

}  // namespace sim::rcon
