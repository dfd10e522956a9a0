#include "sim/rcon/rcon_packet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim::rcon {
namespace {

std::string Int32Le(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
          static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
}

// Builds a frame by hand, so the tests do not trust the encoder they check. `tail` is everything
// after the type field (body and terminators).
std::string Frame(std::int32_t size, std::int32_t id, std::int32_t type, const std::string& tail) {
  return Int32Le(size) + Int32Le(id) + Int32Le(type) + tail;
}

std::string WellFormed(std::int32_t id, std::int32_t type, const std::string& body) {
  return Frame(static_cast<std::int32_t>(body.size() + 10), id, type, body + std::string(2, '\0'));
}

// Decodes everything buffered; stops at the first error.
std::vector<RconPacket> Drain(RconDecoder& decoder) {
  std::vector<RconPacket> packets;
  RconPacket packet;
  while (decoder.Next(packet) == RconDecoder::Status::kPacket) packets.push_back(packet);
  return packets;
}

struct GoodFrame {
  const char* name;
  std::string bytes;
  RconPacket packet;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const GoodFrame& c, std::ostream* os) { *os << c.name; }

class GoodFrameTest : public testing::TestWithParam<GoodFrame> {};

// A well-formed frame decodes to its fields whole or fed one byte at a time, and the encoder
// produces exactly those bytes.
TEST_P(GoodFrameTest, DecodesAndEncodes) {
  const GoodFrame& c = GetParam();

  RconDecoder whole;
  whole.Feed(c.bytes);
  RconPacket packet;
  ASSERT_EQ(whole.Next(packet), RconDecoder::Status::kPacket);
  EXPECT_EQ(packet, c.packet);
  EXPECT_EQ(whole.Next(packet), RconDecoder::Status::kNeedMore);
  EXPECT_EQ(whole.buffered(), 0u);

  RconDecoder bytewise;
  std::vector<RconPacket> got;
  for (std::size_t i = 0; i < c.bytes.size(); ++i) {
    bytewise.Feed(c.bytes.substr(i, 1));
    const std::vector<RconPacket> more = Drain(bytewise);
    if (i + 1 < c.bytes.size()) {
      EXPECT_TRUE(more.empty()) << "packet before its last byte, at " << i;
    }
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], c.packet);

  EXPECT_EQ(EncodeRconPacket(c.packet), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GoodFrameTest,
    testing::Values(
        GoodFrame{"EmptyAuth", Frame(10, 1, 3, std::string(2, '\0')), {1, kRconAuth, ""}},
        GoodFrame{"Command", WellFormed(42, 2, "listplayers"), {42, 2, "listplayers"}},
        GoodFrame{"NegativeId", WellFormed(-1, 2, ""), {-1, kRconAuthResponse, ""}},
        GoodFrame{
            "ExtremeFields", WellFormed(INT32_MIN, INT32_MAX, "x"), {INT32_MIN, INT32_MAX, "x"}},
        GoodFrame{"HighBytes", WellFormed(7, 0, "caf\xC3\xA9 \xFF"), {7, 0, "caf\xC3\xA9 \xFF"}},
        GoodFrame{"LargestBody",
                  WellFormed(9, 2, std::string(kRconMaxBodySize, 'a')),
                  {9, 2, std::string(kRconMaxBodySize, 'a')}}),
    [](const testing::TestParamInfo<GoodFrame>& info) { return std::string(info.param.name); });

struct BadFrame {
  const char* name;
  std::string bytes;
  RconDecodeError error;
  // Bytes after which the decoder must already have failed. Size checks need only the header,
  // so a peer cannot make the server wait for (and buffer) a frame it will refuse anyway.
  std::size_t fails_after;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const BadFrame& c, std::ostream* os) { *os << c.name; }

class BadFrameTest : public testing::TestWithParam<BadFrame> {};

// A malformed frame fails with its reason, no earlier than its bytes allow and no later than
// `fails_after`, and no packet comes out of it.
TEST_P(BadFrameTest, FailsWithReason) {
  const BadFrame& c = GetParam();
  ASSERT_LE(c.fails_after, c.bytes.size());
  RconDecoder decoder;
  RconPacket packet;
  for (std::size_t i = 0; i < c.bytes.size(); ++i) {
    decoder.Feed(c.bytes.substr(i, 1));
    const RconDecoder::Status status = decoder.Next(packet);
    ASSERT_NE(status, RconDecoder::Status::kPacket);
    if (i + 1 >= c.fails_after) {
      ASSERT_EQ(status, RconDecoder::Status::kError) << "after " << i + 1 << " bytes";
      break;
    }
    ASSERT_EQ(status, RconDecoder::Status::kNeedMore) << "after " << i + 1 << " bytes";
  }
  EXPECT_EQ(decoder.error(), c.error);
  EXPECT_FALSE(RconDecodeErrorName(c.error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrameTest,
    testing::Values(BadFrame{"SizeNine", Frame(9, 1, 2, std::string(1, '\0')),
                             RconDecodeError::kSizeTooSmall, 4},
                    BadFrame{"SizeZero", Int32Le(0), RconDecodeError::kSizeTooSmall, 4},
                    BadFrame{"SizeNegative", Frame(-1, 1, 2, std::string(2, '\0')),
                             RconDecodeError::kSizeTooSmall, 4},
                    BadFrame{"SizeMinInt", Int32Le(INT32_MIN), RconDecodeError::kSizeTooSmall, 4},
                    BadFrame{"SizeOneOverLimit",
                             Frame(kRconMaxSize + 1, 1, 2,
                                   std::string(kRconMaxBodySize + 1, 'a') + '\0' + '\0'),
                             RconDecodeError::kSizeTooLarge, 4},
                    BadFrame{"SizeMaxInt", Int32Le(INT32_MAX) + "rest",
                             RconDecodeError::kSizeTooLarge, 4},
                    BadFrame{"NoEmptyString", Frame(10, 1, 2, std::string("\0x", 2)),
                             RconDecodeError::kMissingTerminator, 14},
                    BadFrame{"BodyRunsToEnd", Frame(12, 1, 2, std::string("abc\0", 4)),
                             RconDecodeError::kMissingBodyTerminator, 16},
                    BadFrame{"NoTerminatorsAtAll", Frame(13, 1, 2, "hello"),
                             RconDecodeError::kMissingTerminator, 17},
                    BadFrame{"EmbeddedNul", Frame(13, 1, 2, std::string("a\0b\0\0", 5)),
                             RconDecodeError::kEmbeddedNul, 17}),
    [](const testing::TestParamInfo<BadFrame>& info) { return std::string(info.param.name); });

// Several frames in one stream come out in order however the stream is cut into reads.
TEST(RconDecoderTest, SplitReadsYieldSameFrames) {
  const std::vector<RconPacket> sent = {
      {1, kRconAuth, "pw"}, {2, kRconExecCommand, "tw.reload"}, {3, 0, ""}, {4, 2, "a b c"}};
  std::string stream;
  for (const RconPacket& p : sent) stream += EncodeRconPacket(p);

  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    RconDecoder decoder;
    decoder.Feed(stream.substr(0, cut));
    std::vector<RconPacket> got = Drain(decoder);
    decoder.Feed(stream.substr(cut));
    const std::vector<RconPacket> rest = Drain(decoder);
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_EQ(got, sent) << "cut at " << cut;
    EXPECT_EQ(decoder.buffered(), 0u);
  }
}

// A long-lived stream fed in uneven reads keeps every frame intact, including across the
// buffer's internal compaction.
TEST(RconDecoderTest, LongStreamInUnevenReads) {
  std::vector<RconPacket> sent;
  std::string stream;
  for (int i = 0; i < 3000; ++i) {
    sent.push_back({i, i % 3, std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26)});
    stream += EncodeRconPacket(sent.back());
  }
  RconDecoder decoder;
  std::vector<RconPacket> got;
  const std::size_t reads[] = {1, 7, 1500, 3, 4100, 13, 8191};
  for (std::size_t at = 0, n = 0; at < stream.size(); ++n) {
    const std::size_t len = reads[n % std::size(reads)];
    decoder.Feed(stream.substr(at, len));
    at += len;
    const std::vector<RconPacket> more = Drain(decoder);
    got.insert(got.end(), more.begin(), more.end());
  }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(decoder.buffered(), 0u);
}

// The stream has no frame marker, so after a bad frame even good bytes are refused.
TEST(RconDecoderTest, StaysFailedAfterError) {
  RconDecoder decoder;
  decoder.Feed(Int32Le(3));
  RconPacket packet;
  ASSERT_EQ(decoder.Next(packet), RconDecoder::Status::kError);
  decoder.Feed(WellFormed(1, 2, "ok"));
  EXPECT_EQ(decoder.Next(packet), RconDecoder::Status::kError);
  EXPECT_EQ(decoder.error(), RconDecodeError::kSizeTooSmall);
}

// A lower limit is honoured at its edge; a limit above the protocol's is clamped to it.
TEST(RconDecoderTest, SizeLimitEdges) {
  struct Case {
    std::int32_t limit;
    std::int32_t size;
    bool accepted;
  };
  for (const Case c : {Case{64, 64, true}, Case{64, 65, false}, Case{1 << 20, kRconMaxSize, true},
                       Case{1 << 20, kRconMaxSize + 1, false}, Case{0, kRconMinSize, true}}) {
    RconDecoder decoder(c.limit);
    decoder.Feed(WellFormed(5, 2, std::string(static_cast<std::size_t>(c.size - 10), 'z')));
    RconPacket packet;
    const RconDecoder::Status status = decoder.Next(packet);
    EXPECT_EQ(status, c.accepted ? RconDecoder::Status::kPacket : RconDecoder::Status::kError)
        << "limit " << c.limit << " size " << c.size;
  }
}

// The encoder refuses what no frame can carry rather than writing a frame that lies.
TEST(RconEncoderTest, RefusesBodiesThatDoNotFit) {
  for (const std::string& body :
       {std::string(kRconMaxBodySize + 1, 'a'), std::string("a\0b", 3), std::string(1, '\0')}) {
    std::string out = "kept";
    EXPECT_FALSE(RconBodyFits(body));
    EXPECT_THROW(EncodeRconPacket(RconPacket{1, 0, body}, out), std::invalid_argument);
    EXPECT_EQ(out, "kept");
  }
  EXPECT_TRUE(RconBodyFits(std::string(kRconMaxBodySize, 'a')));
}

}  // namespace
}  // namespace sim::rcon
