/*
 * Turns one activity entry into an ordered form, posts it and logs the outcome. activityLog reads
 * the device id and the prefs before its only wait, so the form carries the values from before the
 * post.
 */
#include "core/activity_log.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/service_client.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "platform/device.h"

namespace rehearse {

std::string exerciseTag(std::string_view ex, std::string_view level) {
  return std::string(ex) + "_" + std::string(level);
}

std::vector<FormField> activityForm(const ActivityEntry& entry, const std::string& deviceId,
                                    const PrefsStore& prefs) {
  std::vector<FormField> form{
      {"deviceid", deviceId},
      {"token", prefs.getString(prefs::token)},
      {"module", std::to_string(entry.module)},
  };
  // An empty tag is still sent, as an empty "ex"; only a missing one drops the field.
  if (entry.ex) form.push_back({"ex", *entry.ex});
  form.push_back({"userid", prefs.getString(prefs::userid)});
  form.push_back({"category", entry.category});
  form.push_back({"op", entry.op});
  return form;
}

Step<> activityLog(Component& sender, Object* panelLoading, ActivityEntry entry) {
  Runtime& runtime = sender.runtime();
  auto& service = runtime.context<ServiceClient>();
  auto form = activityForm(entry, runtime.platform().device->deviceUniqueIdentifier(),
                           runtime.context<PrefsStore>());

  Reply reply = co_await service.postForm(service.config().ServiceBaseUrl + "api/userlog.php",
                                          std::move(form));

  // Runs before the reply is judged, so a failed post hides the panel too. The pointer is held
  // across the wait, so the panel must still exist here.
  if (panelLoading) panelLoading->setActive(false);
  if (formPostFailed(reply)) logFailure(reply);
  else logReply("ACTIVITY", reply);
}

}  // namespace rehearse
