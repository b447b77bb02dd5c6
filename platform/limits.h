#pragma once
// The most the app takes in from outside. Whatever a service, a page or a broken proxy sends,
// the phone's memory must stay within what the system allows an app, or the system kills it:
// a crash caused by a reply. The service client picks the limit of each request; both
// runtimes stop a transfer that grows past it.
#include <cstddef>

namespace rehearse::limits {

inline constexpr std::size_t megabyte = std::size_t(1) << 20;

// JSON documents (catalogues, records, the profile) and the replies to form posts. The largest
// the service sends is a catalogue of a few hundred kilobytes; the parsed tree takes several
// times the text.
inline constexpr std::size_t documentReplyBytes = 8 * megabyte;
// A PNG or JPEG file. A full-size slide or panorama within the pixel limits below is a few
// megabytes; the decoded pixels, not the file, are what the pixel limits bound.
inline constexpr std::size_t pictureReplyBytes = 32 * megabyte;
// An MP3 held whole before it is decoded: at 128 kbit/s, over two hours of audio.
inline constexpr std::size_t audioReplyBytes = 128 * megabyte;
// A document handed to the share sheet. It goes to its file as it arrives and is never held
// whole, so the bound is the phone's storage rather than its memory.
inline constexpr std::size_t downloadReplyBytes = 256 * megabyte;

// The longest side of a picture that is decoded: 4096 × 4096 RGBA is 64 MB of pixels, once
// for the decoded copy and once more for the copy the screen draws from.
inline constexpr int pictureSide = 4096;
// The most pixels of a picture that is decoded (16.8 million). Within the side limit this
// adds nothing today; it is the bound that holds if the side limit is raised for wide
// panoramas.
inline constexpr long long picturePixels = 4096LL * 4096;

// The longest clip decoded from MP3: an hour is longer than any voice track or recording the
// app plays, and already 635 MB of float samples at 44.1 kHz mono.
inline constexpr double clipSeconds = 60 * 60;

// The deepest nesting of arrays and objects a JSON reply may have; a deeper one is not JSON the
// app reads. The service's documents nest a handful of levels, while a reply nested tens of
// thousands deep would overflow the stack of anything that walks the tree recursively, such as
// writing it back as text for the log.
inline constexpr int jsonDepth = 256;

// The most slides a practice record may ask for. Every slide is fetched at once, so a record
// claiming millions of pages would otherwise start millions of requests; a talk has dozens.
inline constexpr int practiceSlides = 200;

}  // namespace rehearse::limits
