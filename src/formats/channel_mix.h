#pragma once
#include <string>
#include <vector>

#include "core/loudness_weight.h"

// Which channels of a file of more than two a take keeps.
enum class TChannelPick { FirstTwo, Downmix, One };

struct TChannelChoice {
    TChannelPick pick = TChannelPick::FirstTwo;
    int channel = 0;  // the one channel kept (0 = the first), for TChannelPick::One
};

// "1+2", "mix" or a channel number counted from 1; false when the text is
// none of these.
bool ParseChannelChoice(const std::string& text, TChannelChoice& choice);
// "stereo from channels 1+2", "a stereo downmix", "mono from channel 3".
std::string DescribeChannelChoice(const TChannelChoice& choice);

// How each channel of a take is made from the channels of a file.
struct TChannelMix {
    int outputs = 1;              // the take's channels: 1 or 2
    std::vector<int> picks;       // per output, the one source channel it copies; empty for a downmix
    std::vector<double> weights;  // a downmix: outputs rows of one weight per source channel

    bool IsIdentity(int sources) const;
};

// The mix for a file of `sources` channels. Files of one or two channels are
// taken as they are; for more, the choice decides. A downmix puts each
// channel where its position (libsndfile's channel map, or the usual order
// of the channel count when the file has none) says: channels of the left or
// right side to that side, centre and unplaced channels to both, the
// low-frequency channel nowhere; the front pair at full weight, the others at
// −3 dB; each output's weights add up to 1, so the downmix never clips.
TChannelMix MakeChannelMix(int sources, const TChannelChoice& choice, const std::vector<int>& channelMap);

// Each channel's place (libsndfile's channel map, or the usual order of the
// channel count when the file has none).
std::vector<int> ChannelPositions(int sources, const std::vector<int>& channelMap);
// Each channel's weight in the file's loudness: the low-frequency channel
// left out, the side and rear channels as surrounds, all others at the front.
std::vector<TLoudnessWeight> LoudnessWeights(int sources, const std::vector<int>& channelMap);
