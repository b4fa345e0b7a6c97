#pragma once
#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/script.h"

namespace app {

// Script steps read from a stream as they come (`--script -`): one JSON step object a line, so an outside
// program can answer each dump with its next step. A line may also carry the "[", "," and "]" of a script
// written one step a line. Lines are read on a thread of their own; the frame loop only takes them.
class StepStream {
  public:
    explicit StepStream(std::istream& in);
    ~StepStream();
    StepStream(const StepStream&) = delete;
    StepStream& operator=(const StepStream&) = delete;

    // The next step; with `block` it waits for one. Pending only without `block`, End once the stream is
    // closed, Bad (with the reason) for a line that is not a step.
    ScriptRunner::Pull next(bool block);

  private:
    void read_lines(std::istream& in);

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> lines_;
    bool closed_ = false;
    int line_ = 0;  // lines handed out, for messages
    std::thread reader_;
};

}  // namespace app
