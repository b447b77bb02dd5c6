// InterpretingEvents: the catalogue and the two link tables, the selection state read against
// them, and the URL rules of the module's pages and media.
#include "core/prefs_store.h"
#include "core/service_client.h"
#include "core/service_document.h"
#include "engine/runtime.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "platform/device.h"

namespace rehearse {
namespace {

struct Document {
  int type;
  const char* path;  // from ServiceBaseUrl
  Json InterpretingEvents::*field;
};

constexpr Document documents[] = {
    {1, "interpreting_new.json", &InterpretingEvents::contentJson},
    {2, "interpreting_questionnaire.php", &InterpretingEvents::questionnaireJson},
    {3, "interpreting_survey.php", &InterpretingEvents::surveyJson},
};

const Document* documentOf(int type) {
  for (const Document& document : documents)
    if (document.type == type) return &document;
  return nullptr;
}

}  // namespace

// The three requests share the loading panel: whichever finishes first hides it. A document
// that did not come keeps what was there before, which after a failed first load is nothing.
Step<> InterpretingEvents::requestWebContents(int type) {
  const Document* document = documentOf(type);
  if (!document) co_return;
  auto& service = runtime().context<ServiceClient>();
  auto json =
      co_await getDocument(service, panelLoading, service.config().ServiceBaseUrl + document->path);
  if (json) this->*document->field = std::move(*json);
}

// Opening the module again is the user's way to retry a document that could not be loaded.
void InterpretingEvents::requestAbsentDocuments() {
  for (const Document& document : documents)
    if (!(this->*document.field).exists()) start(requestWebContents(document.type));
}

// Module numbers are 1-based. A module beyond the list, a missing key or a value of another
// type reads as nothing, and so as the empty item that the panels disable.
Json InterpretingEvents::currentModuleJson() const {
  return contentJson["modules"][currentModule - 1];
}

std::string InterpretingEvents::moduleItem(const std::string& key) const {
  return currentModuleJson()[key].string();
}

int InterpretingEvents::levelBase() const { return currentLevel == "elementary" ? 1 : 8; }

// An exercise array shorter than its level's block reads as empty items past its end.
std::string InterpretingEvents::exerciseItem(int k) const {
  return currentModuleJson()[currentEx][levelBase() + k].string();
}

std::string InterpretingEvents::exerciseTag() const { return currentEx + "_" + currentLevel; }

std::string InterpretingEvents::pageUrlOf(const std::string& path, PageKind kind) const {
  return pageUrl(contentJson["baseURL"].string(), path, kind, identity());
}

std::string InterpretingEvents::mediaUrlOf(const std::string& path) const {
  return mediaUrl(contentJson["Media_baseURL"].string(), path);
}

Identity InterpretingEvents::identity() const {
  return Identity::of(lang, runtime().platform().device->deviceUniqueIdentifier(),
                      runtime().context<PrefsStore>());
}

}  // namespace rehearse
