// What a simulated session holds against the plugin when it ends, and the one verdict on it.
#ifndef TARNWICK_SIM_SESSION_SESSION_AUDIT_H_
#define TARNWICK_SIM_SESSION_SESSION_AUDIT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace sim::session {

// What the game and the loader hold against the plugin at the end of a session.
struct SessionAudit {
  std::size_t live_blocks = 0;  // the game allocator's account: blocks not freed
  std::size_t live_bytes = 0;
  std::vector<std::string> allocator_misuse;  // double frees, frees of foreign pointers, ...
  std::vector<std::string> member_misuse;     // game functions, fields and bit fields misused
  // What the last unload found still registered with the host, or the library still mapped.
  std::vector<std::string> leftovers;

  // The verdict every reader of an audit uses: clean when the plugin gave back every block of
  // the game's memory it took, misused neither that memory nor a game member, and left nothing
  // registered with the host.
  bool clean() const {
    return live_blocks == 0 && allocator_misuse.empty() && member_misuse.empty() &&
           leftovers.empty();
  }
};

}  // namespace sim::session

#endif  // TARNWICK_SIM_SESSION_SESSION_AUDIT_H_
