/*
 * Ties each component type of these screens to its scene name and its describe function.
 */
#include "entry/entry_components.h"

#include "engine/component_type.h"
#include "entry/back_key.h"
#include "entry/home_events.h"
#include "entry/landing_events.h"
#include "entry/loading_notice.h"
#include "entry/set_rect.h"
#include "entry/splash_events.h"

namespace rehearse {

// The string is what a scene refers to, so renaming a class is harmless, but changing its string
// breaks scenes that use it.
void registerEntryComponents(ComponentRegistry& registry) {
  registry.add<SplashEvents>("SplashEvents", &SplashEvents::describe);
  registry.add<HomeEvents>("HomeEvents", &HomeEvents::describe);
  registry.add<LandingEvents>("LandingEvents", &LandingEvents::describe);
  registry.add<SetRect>("SetRect", &SetRect::describe);
  registry.add<LoadingNotice>("LoadingNotice", &LoadingNotice::describe);
  registry.add<BackKey>("BackKey", &BackKey::describe);
}

}  // namespace rehearse
