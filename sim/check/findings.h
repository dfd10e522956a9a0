// Messages of one kind (problems, warnings) from a check of a file that may hold millions of
// mistakes: the first ones kept to be shown, the rest only counted, so that what a check holds is
// bounded by what it shows and not by what the file holds.
#ifndef TARNWICK_SIM_CHECK_FINDINGS_H_
#define TARNWICK_SIM_CHECK_FINDINGS_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace sim::check {

// How many messages of one kind a check keeps to show; past them it counts.
inline constexpr std::size_t kShownFindings = 200;

class Findings {
 public:
  explicit Findings(std::size_t keep = kShownFindings) : keep_(keep) {}

  // True when the next message would only be counted.
  bool full() const { return kept_.size() >= keep_; }

  void Add(std::string message) {
    if (!full()) kept_.push_back(std::move(message));
    ++total_;
  }
  // Adds the message `make()` builds, building it only when it is kept.
  template <class Make>
  void AddMade(Make&& make) {
    if (full()) {
      ++total_;
    } else {
      Add(make());
    }
  }

  const std::vector<std::string>& kept() const { return kept_; }
  std::vector<std::string> TakeKept() { return std::move(kept_); }
  std::size_t total() const { return total_; }
  // Counted, not kept.
  std::size_t more() const { return total_ - kept_.size(); }

 private:
  std::size_t keep_;
  std::vector<std::string> kept_;
  std::size_t total_ = 0;
};

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_FINDINGS_H_
