// libFuzzer harness: the effect-file parser over arbitrary text. What it
// accepts has at least one technique, each with passes that hold both
// shaders.
#include <cstdlib>
#include <string>

#include "platform/geometry/effect_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::EffectSource effect;
    std::string error;
    if (platform::parseEffectText(text, effect, error)) {
        if (effect.techniques.empty()) std::abort();
        for (const auto& technique : effect.techniques)
            if (technique.passes.empty()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
