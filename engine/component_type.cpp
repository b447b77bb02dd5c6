/*
 * Fills the registry with the engine's component types during construction and finds them by name.
 */
#include "engine/component_type.h"

#include "engine/audio_source.h"
#include "engine/nodes3d.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"

namespace rehearse {

ComponentRegistry::ComponentRegistry() {
  registerUiComponents(*this);
  register3dComponents(*this);
  add<WebView>("WebView", &WebView::describe);
  add<VideoPlayer>("VideoPlayer", &VideoPlayer::describe);
  add<AudioSource>("AudioSource", &AudioSource::describe);
}

const ComponentInfo* ComponentRegistry::find(std::string_view name) const {
  // Null for an unknown name. A pointer returned here holds until the same name is added again,
  // which replaces its ComponentInfo.
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

}  // namespace rehearse
