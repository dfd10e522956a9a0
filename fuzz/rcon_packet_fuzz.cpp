// Fuzzes the RCON stream decoder with arbitrary bytes as they might come from a peer.
//
// The first input byte picks how the stream is cut into reads; the rest is the stream. Checked:
// cutting the stream differently changes nothing (same packets, same verdict); every packet
// fits a frame; and re-encoding the packets gives back exactly the bytes they were decoded from,
// so the decoder neither invents nor loses bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rcon/rcon_packet.h"

namespace {

using sim::rcon::EncodeRconPacket;
using sim::rcon::RconBodyFits;
using sim::rcon::RconDecoder;
using sim::rcon::RconPacket;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Outcome {
  std::vector<RconPacket> packets;
  RconDecoder::Status last = RconDecoder::Status::kNeedMore;
  sim::rcon::RconDecodeError error{};
};

void DrainInto(RconDecoder& decoder, Outcome& outcome) {
  RconPacket packet;
  for (;;) {
    outcome.last = decoder.Next(packet);
    if (outcome.last != RconDecoder::Status::kPacket) break;
    outcome.packets.push_back(packet);
  }
  outcome.error = decoder.error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned cut_seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  RconDecoder whole;
  Outcome at_once;
  whole.Feed(stream);
  DrainInto(whole, at_once);

  RconDecoder pieces;
  Outcome in_pieces;
  for (std::size_t at = 0, n = 0; at < stream.size(); ++n) {
    const std::size_t length = 1 + (cut_seed * 31 + n * 7) % 23;
    pieces.Feed(stream.substr(at, length));
    at += length;
    DrainInto(pieces, in_pieces);
  }
  DrainInto(pieces, in_pieces);

  Check(at_once.packets == in_pieces.packets);
  Check(at_once.last == in_pieces.last);
  Check(at_once.error == in_pieces.error);
  Check((at_once.last == RconDecoder::Status::kError) ==
        (at_once.error != sim::rcon::RconDecodeError::kNone));

  std::string reencoded;
  for (const RconPacket& packet : at_once.packets) {
    Check(RconBodyFits(packet.body));
    EncodeRconPacket(packet, reencoded);
  }
  Check(stream.substr(0, reencoded.size()) == reencoded);
  if (at_once.last == RconDecoder::Status::kNeedMore) {
    Check(reencoded.size() + whole.buffered() == stream.size());
  }
  return 0;
}
