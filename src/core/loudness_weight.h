#pragma once

// How a channel counts in a loudness measurement after ITU BS.1770: the
// front channels at 1, those beside and behind the listener at +1.5 dB, the
// low-frequency channel not at all. Files know their channels' places; the
// loudness meter knows the weights.
enum class TLoudnessWeight { Front, Surround, Excluded };
