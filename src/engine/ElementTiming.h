#pragma once

#include <cstdint>

namespace tavo::engine {

// How a sender's hand stretches and shortens what the timing record asks for: each element and each space is
// handed over on its way to the wait that times it. Without one, every span is exactly the record's.
class ElementTiming {
public:
    enum class Span { Dot, Dash, ElementSpace, CharacterSpace, WordSpace };
    virtual ~ElementTiming() = default;
    // The span [ms] actually waited for one whose ideal length is `ms` [ms] (already scaled by the delay
    // factor); at least 1.
    virtual std::int32_t length(Span span, std::int32_t ms) = 0;
};

}  // namespace tavo::engine
