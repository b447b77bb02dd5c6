#pragma once
// A JSON document of the service (a catalogue, a link table, a practice record), fetched the
// way every module does it: the caller's loading panel up while the request runs and down when
// it ends, whatever the outcome; on an HTTP error or no reply the error text is logged and
// there is nothing, otherwise the reply is logged and parsed. The user may stop waiting for it
// (StoppableWaits), which also leaves nothing.
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/step.h"

namespace rehearse {

class Object;
class ServiceClient;

Step<std::optional<Json>> getDocument(ServiceClient& service, Object* panelLoading,
                                      std::string url);

}  // namespace rehearse
