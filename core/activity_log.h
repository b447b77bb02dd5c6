#pragma once
// The activity log: what a user does in the practice modules, reported to the service and
// forgotten. Four controllers send entries; they differ in their category and in whether they
// send the exercise tag, and all of them run this one step:
//
//   start(activityLog(*this, panelLoading, {activity::interpreting, currentModule,
//                                           exerciseTag(currentEx, currentLevel), "non_vr"}));
//
// The step posts the entry, hides the sender's loading panel when the outcome arrives (it never
// shows it; whatever else keeps the panel up, it goes now), and logs "ACTIVITY" + the reply or
// the error text. Nothing else: no retry, no parsing, no message to the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/step.h"
#include "platform/http.h"

namespace rehearse {

class Component;
class Object;
class PrefsStore;

namespace activity {
inline constexpr std::string_view interpreting = "interpreting";
inline constexpr std::string_view publicSpeaking = "publicspeaking";
}  // namespace activity

struct ActivityEntry {
  std::string category;           // activity::interpreting or activity::publicSpeaking
  std::int32_t module = 0;        // 1-based; 0 when none is set
  std::optional<std::string> ex;  // exercise tag; none: the entry has no "ex" field at all
  std::string op;                 // "lecture", "intro", "non_vr", "vr", "download_sttt", ...
};

// currentEx + "_" + currentLevel, e.g. "ex1_elementary"; "ex1_" with an empty level.
std::string exerciseTag(std::string_view ex, std::string_view level);

// deviceid, token, module, [ex,] userid, category, op, in this order.
std::vector<FormField> activityForm(const ActivityEntry& entry, const std::string& deviceId,
                                    const PrefsStore& prefs);

// The sender reaches ServiceClient and PrefsStore through its runtime's context and the device
// id through its platform. The step belongs to the sender: it ends with it.
Step<> activityLog(Component& sender, Object* panelLoading, ActivityEntry entry);

}  // namespace rehearse
