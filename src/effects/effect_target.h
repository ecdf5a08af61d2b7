#pragma once
#include <string>

#include "buffer_frame.h"
#include "core/progress_token.h"
#include "effect_frame.h"

class TSample;

// What an effect runs on: a take's marked range, or a sound buffer's.
class TEffectTarget {
public:
    TEffectTarget(TSample& take) : take_(&take) {}
    TEffectTarget(TSoundBuffer& sound) : sound_(&sound) {}

    // body(frame) over the frame of the target (TEffectFrame or TBufferFrame)
    // with the progress text.
    template <class TBody>
    bool Run(TProgressToken& progress, const std::string& text, TBody&& body) const {
        if (take_) {
            TEffectFrame frame(*take_, progress, text);
            return body(frame);
        }
        TBufferFrame frame(*sound_, progress, text);
        return body(frame);
    }

private:
    TSample* take_ = nullptr;
    TSoundBuffer* sound_ = nullptr;
};
