#pragma once
// What a finished request gives its step, and the one test each kind of flow applies to it.
#include <cstdint>
#include <string>

#include "platform/audio_clip.h"
#include "platform/http.h"
#include "platform/texture.h"

namespace rehearse {

enum class RequestOutcome {
  success,
  connectionFailure,      // no reply: unreachable, DNS, TLS, cut off
  httpError,              // a reply with status 400 or higher
  dataProcessingFailure,  // the body did not decode (image, audio)
};

struct Reply {
  RequestOutcome outcome = RequestOutcome::connectionFailure;
  std::string url;        // as requested; a download names its file after its last segment
  int status = 0;         // 0 when no reply arrived
  Bytes body;
  // The HTTP client's own words for what went wrong (or core's, for a body that did not
  // decode); empty on success. It may quote the URL: log it through logFailure only.
  std::string errorText;
  TexturePtr texture;     // getImage, on success
  AudioClipPtr clip;      // getAudio, on success

  std::string text() const { return std::string(body.begin(), body.end()); }
};

// The outcome tests of the flows, one per kind of request. Each says whether the flow treats
// the reply as a failure (log the error text, stop) or reads it, whatever its status.
//
// Form posts to the JSON API and the legacy server, and downloads, fail only when no reply
// arrived; any status is read as a reply.
inline bool formPostFailed(const Reply& r) { return r.outcome == RequestOutcome::connectionFailure; }
inline bool bytesGetFailed(const Reply& r) { return r.outcome == RequestOutcome::connectionFailure; }
// An audio GET is read only when it brought a clip: after an error status or a body that did
// not decode there is nothing to play, and the flow logs the error text instead.
inline bool audioGetFailed(const Reply& r) { return r.outcome != RequestOutcome::success; }
// The public-speaking upload never fails: its reply is logged and the flow goes on.
inline bool speakingUploadFailed(const Reply&) { return false; }
// Catalogue, questionnaire, survey, practice record and legacy scene GETs fail on an HTTP
// error status, and also when no reply came at all: there is no body to read then, and reading
// one would replace the document held so far by an empty tree.
inline bool documentGetFailed(const Reply& r) {
  return r.outcome == RequestOutcome::httpError || r.outcome == RequestOutcome::connectionFailure;
}
// Image GETs use the picture only on success.
inline bool imageGetFailed(const Reply& r) { return r.outcome != RequestOutcome::success; }

// The debug-log lines of a request step, with credentials blanked: "Form upload complete! " +
// reply, "ACTIVITY" + reply, the reply text alone, or the error text.
void logReply(std::string_view prefix, const Reply& reply);
void logFailure(const Reply& reply);

}  // namespace rehearse
