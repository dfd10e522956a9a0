#include "sim/platform/console.h"

#ifdef _WIN32
#include <io.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/platform/windows_lean.h"
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sim::platform {

#ifdef _WIN32

namespace {

// A console or pipe handle cannot be waited on the way poll() waits on a descriptor (a pipe's
// handle is never signalled, a console's is signalled by mouse and focus events too), so one
// thread reads the handle blocking and hands the bytes over. It is detached: a read that never
// returns must not hold up the exit, and its state lives as long as either side needs it.
class HandleReader {
 public:
  explicit HandleReader(HANDLE handle) : state_(std::make_shared<State>()) {
    std::thread([state = state_, handle] {
      char chunk[4096];
      for (;;) {
        DWORD got = 0;
        const bool ok = ReadFile(handle, chunk, sizeof(chunk), &got, nullptr);
        std::lock_guard lock(state->mutex);
        if (!ok || got == 0) {
          state->ended = true;
          state->ready.notify_all();
          return;
        }
        state->bytes.insert(state->bytes.end(), chunk, chunk + got);
        state->ready.notify_all();
      }
    }).detach();
  }

  std::ptrdiff_t Read(int timeout_ms, char* buffer, std::size_t size) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return !state_->bytes.empty() || state_->ended; });
    if (state_->bytes.empty()) return state_->ended ? kInputEnded : kNoInputYet;
    const std::size_t count = std::min(size, state_->bytes.size());
    std::copy_n(state_->bytes.begin(), count, buffer);
    state_->bytes.erase(state_->bytes.begin(), state_->bytes.begin() + count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<char> bytes;
    bool ended = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace

std::ptrdiff_t ReadInput(int fd, int timeout_ms, char* buffer, std::size_t size) {
  // One reader per process and descriptor: a second reader would race the first for the bytes.
  static std::mutex readers_mutex;
  static std::map<int, std::unique_ptr<HandleReader>> readers;
  HandleReader* reader = nullptr;
  {
    std::lock_guard lock(readers_mutex);
    auto& slot = readers[fd];
    if (!slot) {
      const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
      if (handle == INVALID_HANDLE_VALUE) return kInputEnded;
      slot = std::make_unique<HandleReader>(handle);
    }
    reader = slot.get();
  }
  return reader->Read(timeout_ms, buffer, size);
}

#else  // POSIX

std::ptrdiff_t ReadInput(int fd, int timeout_ms, char* buffer, std::size_t size) {
  pollfd descriptor{fd, POLLIN, 0};
  const int ready = ::poll(&descriptor, 1, timeout_ms);
  if (ready <= 0) return ready < 0 && errno != EINTR ? kInputEnded : kNoInputYet;
  const ssize_t got = ::read(fd, buffer, size);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return kNoInputYet;
  return got < 0 ? kInputEnded : got;
}

#endif

}  // namespace sim::platform
