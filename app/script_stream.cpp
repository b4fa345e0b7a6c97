#include "app/script_stream.h"

#include <unistd.h>

namespace app {

StepStream::StepStream(std::istream& in) : reader_([this, &in] { read_lines(in); }) {}

StepStream::~StepStream() {
    // The reader may sit in a read of a stream nobody closes; it holds nothing of ours beyond this object's
    // queue, so it is left to end with the program.
    if (reader_.joinable()) reader_.detach();
}

void StepStream::read_lines(std::istream& in) {
    for (std::string line; std::getline(in, line);) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
        ready_.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_one();
}

ScriptRunner::Pull StepStream::next(bool block) {
    while (true) {
        std::string line;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (block) ready_.wait(lock, [this] { return !lines_.empty() || closed_; });
            if (lines_.empty())
                return {closed_ ? ScriptRunner::Pull::End : ScriptRunner::Pull::Pending, {}, {}};
            line = std::move(lines_.front());
            lines_.pop_front();
            ++line_;
        }
        // Trim the array punctuation of a script written one step a line.
        size_t b = line.find_first_not_of(" \t\r[,");
        size_t e = line.find_last_not_of(" \t\r],");
        if (b == std::string::npos || e < b) continue;
        std::string error;
        // Appended, not joined with +: gcc 12 at -O3 warns of a false overlap in "[" + std::string.
        std::string one_step = "[";
        one_step.append(line, b, e - b + 1).push_back(']');
        auto script = parse_script(one_step, &error);
        if (!script || script->steps.size() != 1) {
            std::string why =
                script ? "one step a line"
                       : error.substr(error.find(':') == std::string::npos ? 0 : error.find(':') + 2);
            return {ScriptRunner::Pull::Bad, {}, "line " + std::to_string(line_) + ": " + why};
        }
        Step s = script->steps.front();
        s.index = line_;
        return {ScriptRunner::Pull::Got, s, {}};
    }
}

}  // namespace app
