#pragma once
// Work that would hold up a frame, as something a step awaits: `work` runs on the platform's
// Background and what it returns comes back to the step, in a later frame. The work may touch
// only what it owns or shares by value.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/step.h"
#include "platform/background.h"

namespace rehearse {

template <class T>
Completion<T> offTheFrame(Background& background, std::function<T()> work) {
  Completion<T> done;
  auto value = std::make_shared<std::optional<T>>();
  background.run([value, work = std::move(work)] { value->emplace(work()); },
                 [done, value]() mutable { done.complete(std::move(**value)); });
  return done;
}

}  // namespace rehearse
