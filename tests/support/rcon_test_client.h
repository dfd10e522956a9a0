// A loopback RCON client for tests of a server that runs on the test's own thread.
#ifndef TARNWICK_TESTS_SUPPORT_RCON_TEST_CLIENT_H_
#define TARNWICK_TESTS_SUPPORT_RCON_TEST_CLIENT_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/platform/sockets.h"
#include "sim/rcon/rcon_packet.h"
#include "sim/rcon/rcon_server.h"

namespace sim::rcon {

// A blocking loopback RCON client for tests. The server runs on the test's own thread, so every
// wait pumps the server's Poll until the expected bytes arrive; the deadline only keeps a broken
// server from hanging the suite.
class TestClient {
 public:
  // Connects from `from` (a loopback address) when given, else from wherever the system picks.
  explicit TestClient(std::uint16_t port, const char* from = nullptr) {
    fd_ = platform::OpenStreamSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A loopback connect completes from the listen backlog, before the server accepts; on a
    // non-blocking socket it may still report "in progress" and finish moments later.
    if (fd_ == platform::kNoSocket) throw std::runtime_error("test client cannot open a socket");
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
          bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        platform::CloseSocket(fd_);
        throw std::runtime_error(std::string("test client cannot bind to ") + from);
      }
    }
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      pollfd entry{fd_, POLLOUT, 0};
      if (platform::PollSockets(&entry, 1, 5000) != 1 || (entry.revents & (POLLERR | POLLHUP))) {
        platform::CloseSocket(fd_);
        throw std::runtime_error("test client cannot connect");
      }
    }
  }
  ~TestClient() {
    if (fd_ != platform::kNoSocket) platform::CloseSocket(fd_);
  }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(platform::SendSome(fd_, bytes.data(), bytes.size()),
              static_cast<std::ptrdiff_t>(bytes.size()));
  }
  void Send(std::int32_t id, std::int32_t type, const std::string& body) {
    SendRaw(EncodeRconPacket({id, type, body}));
  }
  void CloseNow() {
    platform::CloseSocket(fd_);
    fd_ = platform::kNoSocket;
  }
  // Half-closes: the server reads the end of the stream after what was sent.
  void FinishSending() { platform::ShutdownSend(fd_); }

  // The next packet from the server; nullopt once the server closed the connection (closed()
  // tells) or when nothing came in time (a test failure is recorded).
  std::optional<RconPacket> Read(RconServer& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    RconPacket packet;
    while (std::chrono::steady_clock::now() < deadline) {
      const RconDecoder::Status status = decoder_.Next(packet);
      if (status == RconDecoder::Status::kPacket) return packet;
      if (status == RconDecoder::Status::kError || closed_) {
        ADD_FAILURE() << (closed_ ? "server closed the connection" : "server sent a bad frame");
        return std::nullopt;
      }
      if (!Receive()) server.Poll(10);
    }
    ADD_FAILURE() << "no reply in time";
    return std::nullopt;
  }

  // The next packet, giving the server at most `max_polls` polls of up to 10 ms each (returning
  // as soon as a socket is ready); nullopt with a test failure when none came.
  std::optional<RconPacket> ReadWithin(RconServer& server, int max_polls) {
    for (int polls = 0;; ++polls) {
      if (std::optional<RconPacket> packet = TryRead()) return packet;
      if (polls == max_polls || closed_) break;
      server.Poll(10);
    }
    ADD_FAILURE() << (closed_ ? "server closed the connection" : "no reply within the polls");
    return std::nullopt;
  }

  // True once the server has closed the connection. Packets that came before stay for TryRead.
  bool WaitClosed(RconServer& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closed_ && std::chrono::steady_clock::now() < deadline) {
      if (!Receive()) server.Poll(10);
    }
    return closed_;
  }
  // Closed already, without polling the server.
  bool IsClosed() {
    while (!closed_ && Receive()) {
    }
    return closed_;
  }

  // Logs in and returns the id of the verdict, a lone empty AUTH_RESPONSE.
  std::optional<std::int32_t> Login(RconServer& server, const std::string& password,
                                    std::int32_t id) {
    Send(id, kRconAuth, password);
    return ReadLoginReply(server);
  }
  std::optional<std::int32_t> ReadLoginReply(RconServer& server) {
    const std::optional<RconPacket> verdict = Read(server);
    if (!verdict) return std::nullopt;
    EXPECT_EQ(verdict->type, kRconAuthResponse);
    EXPECT_EQ(verdict->body, "");
    return verdict->id;
  }

  // A packet if one has fully arrived, without waiting and without polling the server.
  std::optional<RconPacket> TryRead() {
    RconPacket packet;
    while (true) {
      if (decoder_.Next(packet) == RconDecoder::Status::kPacket) return packet;
      if (closed_ || !Receive()) return std::nullopt;
    }
  }

  bool closed() const { return closed_; }

 private:
  // Takes what the socket holds without blocking; false when nothing was there.
  bool Receive() {
    if (closed_) return false;
    char buffer[8192];
    const std::ptrdiff_t got = platform::ReceiveSome(fd_, buffer, sizeof(buffer));
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      return true;
    }
    const int error = got == 0 ? 0 : platform::SocketError();
    if (got == 0 || !(platform::IsWouldBlock(error) || platform::IsInterrupted(error))) {
      closed_ = true;  // orderly close or reset
      return true;
    }
    return false;
  }

  platform::SocketHandle fd_ = platform::kNoSocket;
  RconDecoder decoder_;
  bool closed_ = false;
};

}  // namespace sim::rcon

#endif  // TARNWICK_TESTS_SUPPORT_RCON_TEST_CLIENT_H_
