#pragma once
// A component: behaviour attached to an object. The frame loop calls onStart once (the
// first frame the component is open), then onUpdate and onGui every frame while it is open,
// and onDestroy before it goes away. Steps started with start() belong to the component.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/step.h"

namespace rehearse {

class Object;
class Runtime;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onGui() {}
  virtual void onDestroy() {}
  // The app gained (true) or lost (false) focus.
  virtual void onApplicationFocus(bool) {}

  Object& object() const { return *object_; }
  Runtime& runtime() const;

  // Starts an asynchronous step owned by this component. It runs at once up to its first
  // wait; the frame loop resumes it from there.
  void start(Step step);

  template <class T>
  T* getComponent() const;

  bool enabled = true;
  bool started() const { return started_; }
  std::uint64_t serial() const { return serial_; }
  // The name this component's type was registered under, or empty for an unregistered type.
  const std::string& typeName() const { return typeName_; }

 private:
  friend class Object;
  friend class Runtime;
  friend class SceneLoader;
  void pruneSteps();

  Object* object_ = nullptr;
  std::vector<Step> steps_;
  bool started_ = false;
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
