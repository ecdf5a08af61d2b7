#include "channel_mix.h"

#include <sndfile.h>

#include <cstdlib>

namespace {

enum class TSide { Left, Right, Both, Nowhere };

// Positions not named here, such as the centre, the rear centre or SF_CHANNEL_MAP_INVALID, go to
// both sides.
TSide SideOf(int position) {
    switch (position) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT: return TSide::Left;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return TSide::Right;
        case SF_CHANNEL_MAP_LFE: return TSide::Nowhere;
        default: return TSide::Both;
    }
}

bool IsFrontPair(int position) {
    return position == SF_CHANNEL_MAP_LEFT || position == SF_CHANNEL_MAP_RIGHT || position == SF_CHANNEL_MAP_FRONT_LEFT ||
           position == SF_CHANNEL_MAP_FRONT_RIGHT;
}

// The usual channel order of WAVE and FLAC files without a channel map.
std::vector<int> DefaultPositions(int sources) {
    enum { L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER, LFE = SF_CHANNEL_MAP_LFE,
           RL = SF_CHANNEL_MAP_REAR_LEFT, RR = SF_CHANNEL_MAP_REAR_RIGHT, RC = SF_CHANNEL_MAP_REAR_CENTER,
           SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT };
    switch (sources) {
        case 1: return {SF_CHANNEL_MAP_MONO};
        case 2: return {L, R};
        case 3: return {L, R, C};
        case 4: return {L, R, RL, RR};
        case 5: return {L, R, C, RL, RR};
        case 6: return {L, R, C, LFE, RL, RR};
        case 7: return {L, R, C, LFE, RC, SL, SR};
        case 8: return {L, R, C, LFE, RL, RR, SL, SR};
        default: {
            std::vector<int> positions(size_t(sources), SF_CHANNEL_MAP_INVALID);
            positions[0] = L;
            positions[1] = R;
            return positions;
        }
    }
}

}  // namespace

std::vector<int> ChannelPositions(int sources, const std::vector<int>& channelMap) {
    return int(channelMap.size()) == sources ? channelMap : DefaultPositions(sources);
}

std::vector<TLoudnessWeight> LoudnessWeights(int sources, const std::vector<int>& channelMap) {
    std::vector<TLoudnessWeight> weights;
    for (const int position : ChannelPositions(sources, channelMap)) {
        switch (position) {
            case SF_CHANNEL_MAP_LFE: weights.push_back(TLoudnessWeight::Excluded); break;
            case SF_CHANNEL_MAP_REAR_LEFT:
            case SF_CHANNEL_MAP_REAR_RIGHT:
            case SF_CHANNEL_MAP_SIDE_LEFT:
            case SF_CHANNEL_MAP_SIDE_RIGHT: weights.push_back(TLoudnessWeight::Surround); break;
            default: weights.push_back(TLoudnessWeight::Front); break;
        }
    }
    return weights;
}

bool ParseChannelChoice(const std::string& text, TChannelChoice& choice) {
    if (text == "1+2") {
        choice = {TChannelPick::FirstTwo, 0};
        return true;
    }
    if (text == "mix") {
        choice = {TChannelPick::Downmix, 0};
        return true;
    }
    char* end = nullptr;
    const long channel = std::strtol(text.c_str(), &end, 10);
    // *end rejects trailing text such as "3x". The upper limit also catches numbers too large for
    // long, which strtol returns as LONG_MAX, and keeps the cast to int in range. On false, choice
    // is left as it was.
    if (text.empty() || *end || channel < 1 || channel > 1024) return false;
    choice = {TChannelPick::One, int(channel - 1)};
    return true;
}

std::string DescribeChannelChoice(const TChannelChoice& choice) {
    switch (choice.pick) {
        case TChannelPick::FirstTwo: return "stereo from channels 1+2";
        case TChannelPick::Downmix: return "a stereo downmix";
        case TChannelPick::One: return "mono from channel " + std::to_string(choice.channel + 1);
    }
    return {};
}

bool TChannelMix::IsIdentity(int sources) const {
    // A downmix has no picks, so it fails here.
    if (int(picks.size()) != sources) return false;
    for (int c = 0; c < sources; ++c)
        if (picks[size_t(c)] != c) return false;
    return true;
}

TChannelMix MakeChannelMix(int sources, const TChannelChoice& choice, const std::vector<int>& channelMap) {
    TChannelMix mix;
    if (sources <= 2 || choice.pick == TChannelPick::FirstTwo) {
        mix.outputs = sources >= 2 ? 2 : 1;
        mix.picks = sources >= 2 ? std::vector<int>{0, 1} : std::vector<int>{0};
        return mix;
    }
    if (choice.pick == TChannelPick::One) {
        mix.picks = {choice.channel < sources ? choice.channel : 0};
        return mix;
    }
    mix.outputs = 2;
    const std::vector<int> positions = ChannelPositions(sources, channelMap);
    constexpr double kHalfPower = 0.70710678118654752;
    mix.weights.assign(size_t(2 * sources), 0.0);
    double sums[2] = {0, 0};
    for (int s = 0; s < sources; ++s) {
        const int position = positions[size_t(s)];
        const TSide side = SideOf(position);
        const double weight = IsFrontPair(position) ? 1.0 : kHalfPower;
        if (side == TSide::Left || side == TSide::Both) mix.weights[size_t(s)] = weight;
        if (side == TSide::Right || side == TSide::Both) mix.weights[size_t(sources + s)] = weight;
    }
    for (int o = 0; o < 2; ++o) {
        for (int s = 0; s < sources; ++s) sums[o] += mix.weights[size_t(o * sources + s)];
        for (int s = 0; s < sources; ++s)
            if (sums[o] > 0) mix.weights[size_t(o * sources + s)] /= sums[o];
    }
    return mix;
}
