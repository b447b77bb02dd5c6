#pragma once
// When the non-VR source starts against the recording: the recorder starts at once and the
// video after this wait, which the player needs before it reports prepared reliably. The
// report lays the source's speech on the recording's clock by the same amount.
namespace rehearse {

inline constexpr double nonVRSourceDelay = 0.2;

}  // namespace rehearse
