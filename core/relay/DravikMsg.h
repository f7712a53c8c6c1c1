#pragma once
// The id every message handled by a relay carries: unique within the process, starting at 1.

#include <atomic>

namespace HX {

class DravikMsg {
public:
    DravikMsg() : msgId_(nextId()) {}

    unsigned long long msgId() const { return msgId_; }
    // One atomic fetch-and-add per new message.
    static unsigned long long nextId() { return ++lastId_; }

    static std::atomic<unsigned long long> lastId_;

private:
    unsigned long long msgId_;
};

} // namespace HX
