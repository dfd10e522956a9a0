// Source RCON wire format: framing, encoding and an incremental decoder for a TCP byte stream.
//
// A frame is: int32 LE size, int32 LE id, int32 LE type, body, NUL, NUL. `size` counts every byte
// after itself, so it is 10 + body length. No sockets here: the server feeds bytes in and takes
// packets out, which keeps this part testable and fuzzable on its own.

#ifndef TARNWICK_SIM_RCON_RCON_PACKET_H_
#define TARNWICK_SIM_RCON_RCON_PACKET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim::rcon {

// Packet types. The protocol reuses 2 for a request (EXECCOMMAND, client to server) and for a
// reply (AUTH_RESPONSE, server to client), so these are plain constants, not an enum.
inline constexpr std::int32_t kRconAuth = 3;
inline constexpr std::int32_t kRconAuthResponse = 2;
inline constexpr std::int32_t kRconExecCommand = 2;
inline constexpr std::int32_t kRconResponseValue = 0;

// The id a server puts in an AUTH_RESPONSE to say the login failed.
inline constexpr std::int32_t kRconAuthFailedId = -1;

// Bounds of the size field: id + type + two terminators at least; 4096 is the largest frame that
// Source clients accept, so replies are split to fit and larger requests are refused.
inline constexpr std::int32_t kRconMinSize = 10;
inline constexpr std::int32_t kRconMaxSize = 4096;
inline constexpr std::size_t kRconMaxBodySize = kRconMaxSize - kRconMinSize;

struct RconPacket {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;

  friend bool operator==(const RconPacket&, const RconPacket&) = default;
};

// Appends the encoded frame of `packet` to `out`.
// REQUIRES: packet.body has no NUL and at most kRconMaxBodySize bytes (RconBodyFits); otherwise
// throws std::invalid_argument and leaves `out` unchanged.
void EncodeRconPacket(const RconPacket& packet, std::string& out);
std::string EncodeRconPacket(const RconPacket& packet);

// True when `body` can travel in one frame unchanged.
bool RconBodyFits(std::string_view body);

enum class RconDecodeError {
  kNone,
  kSizeTooSmall,           // size field below kRconMinSize (negative included)
  kSizeTooLarge,           // size field above the decoder's limit
  kMissingTerminator,      // last byte of the frame (the empty string) is not NUL
  kMissingBodyTerminator,  // the body is not followed by NUL
  kEmbeddedNul,            // the body holds a NUL, so the frame does not end where the body does
};

// A short human-readable reason, e.g. for a log line.
std::string_view RconDecodeErrorName(RconDecodeError error);

// Reassembles frames from a byte stream that arrives in arbitrary pieces: a read may hold part of
// a frame, or several frames. After the first malformed frame the stream cannot be resynchronised
// (there is no frame marker), so the decoder stays failed and ignores further input.
class RconDecoder {
 public:
  enum class Status { kPacket, kNeedMore, kError };

  // `max_size` caps the size field; it is clamped to [kRconMinSize, kRconMaxSize].
  explicit RconDecoder(std::int32_t max_size = kRconMaxSize);

  // Appends received bytes. Ignored once the decoder has failed.
  void Feed(std::string_view bytes);

  // Takes the next complete frame into `out`. kNeedMore: no complete frame is buffered (`out`
  // unchanged). kError: the stream is malformed; see error(). An oversized size field fails as
  // soon as its four bytes arrive, so a peer cannot make the decoder buffer a large frame.
  Status Next(RconPacket& out);

  RconDecodeError error() const { return error_; }
  // Bytes received but not yet returned as packets.
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::int32_t max_size_;
  std::string buffer_;
  std::size_t start_ = 0;  // first unconsumed byte of buffer_
  RconDecodeError error_ = RconDecodeError::kNone;
};

}  // namespace sim::rcon

#endif  // TARNWICK_SIM_RCON_RCON_PACKET_H_
