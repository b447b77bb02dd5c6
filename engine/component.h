#pragma once
// A component: behaviour attached to an object. It is "open" while it is enabled and its
// object is active in the hierarchy. onEnable runs when it becomes open (the first time just
// before onStart) and onDisable when it stops being open (also before onDestroy of an open
// component); the frame loop calls onStart once, the first frame the component is open, then
// onUpdate and onGui every frame while it is open, and onDestroy before it goes away. Steps
// started with start() and connections made with Signal::connect belong to the component.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/step.h"

namespace rehearse {

class Object;
class Runtime;

// What Component::restsUntil() says when only an outside event can give it work.
inline constexpr double restsForGood = std::numeric_limits<double>::infinity();

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() { ownUpdate_ = false; }
  virtual void onGui() { ownGui_ = false; }
  virtual void onDestroy() {}
  // The app gained (true) or lost (false) focus.
  virtual void onApplicationFocus(bool) {}

  // The runtime time until which this component's onUpdate and onGui would change nothing
  // unless something else changes first: an input, a reply, a media or sensor event, a
  // timed step, another component's work. While every open component rests, the app's frame
  // loop sleeps. A component that has per-frame work of its own is taken to be busy
  // (now, 0) unless it overrides this and says when it rests; one without rests for good.
  virtual double restsUntil() const;

  Object& object() const { return *object_; }
  Runtime& runtime() const;

  // Starts an asynchronous step owned by this component. It runs at once up to its first
  // wait; the frame loop resumes it from there.
  void start(Step<> step);

  template <class T>
  T* getComponent() const;

  bool enabled() const { return enabled_; }
  // Takes effect at once: onEnable or onDisable runs inside the call when the component opens
  // or closes by it.
  void setEnabled(bool enabled);
  bool started() const { return started_; }
  std::uint64_t serial() const { return serial_; }
  // The name this component's type was registered under, or empty for an unregistered type.
  const std::string& typeName() const { return typeName_; }

  // Expires when the component is destroyed or marked for destruction; listeners hold it.
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

 private:
  friend class Object;
  friend class Runtime;
  friend class SceneLoader;
  void pruneSteps();
  // Runs onEnable or onDisable when open() no longer matches what the component was told.
  void syncOpen();
  bool open() const;
  void endConnections() { lifetime_.reset(); }

  Object* object_ = nullptr;
  std::vector<Step<>> steps_;
  bool enabled_ = true;
  bool started_ = false;
  // What onEnable/onDisable last told the component; false until the first onEnable.
  bool toldOpen_ = false;
  // Cleared by the base class's own onUpdate and onGui, so a frame tells which ones a
  // component overrides.
  bool ownUpdate_ = true;
  bool ownGui_ = true;
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
  std::uint64_t serial_ = 0;
  std::string typeName_;
};

}  // namespace rehearse

#include "engine/object.h"

namespace rehearse {
template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}
}  // namespace rehearse
