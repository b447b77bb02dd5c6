#pragma once
// A stand-in for a spoken recording: what LAME spends its time on depends on the signal, and
// a pure tone or silence would flatter it.
#include "platform/audio_clip.h"

namespace rehearse::bench {

// 44.1 kHz mono: voiced syllables (a gliding voice pitch with falling harmonics, about four
// syllables a second), hiss for consonants, pauses between phrases, and a little room noise.
// The same every run.
AudioClip speechLike(double seconds);

}  // namespace rehearse::bench
