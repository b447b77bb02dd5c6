/*
 * Ties one request to the loading panel and to the runtime's list of stoppable waits, so the panel
 * goes down before the reply is judged.
 */
#include "core/service_document.h"

#include "core/request_outcome.h"
#include "core/service_client.h"
#include "core/stoppable_waits.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace rehearse {

Step<std::optional<Json>> getDocument(ServiceClient& service, Object* panelLoading,
                                      std::string url) {
  auto pending = service.getText(std::move(url));
  if (panelLoading) {
    // Listed before the co_await, since stopAll ends only waits already added; without a panel
    // nothing is listed here.
    if (auto* waits = panelLoading->runtime().findContext<StoppableWaits>()) waits->add(pending);
    panelLoading->setActive(true);
  }
  Reply reply = co_await pending;
  if (panelLoading) panelLoading->setActive(false);
  if (documentGetFailed(reply)) {
    logFailure(reply);
    co_return std::nullopt;
  }
  logReply("", reply);
  co_return Json::parse(reply.text());
}

}  // namespace rehearse
