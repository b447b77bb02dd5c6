#pragma once
// An in-app web view lying over the native panels. URLs whose scheme is registered on a view
// are not loaded: the view hands them to the app as command messages.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/geometry.h"

namespace rehearse {

enum class Fade { No, Yes };
enum class Edge { None, Top, Left, Bottom, Right };

struct WebViewMessage {
  std::string scheme;  // before "://"
  std::string path;    // after "://" up to the first "?"
  std::map<std::string, std::string> args;
  std::string rawMessage;  // the whole URL as the page asked for it
};

struct WebViewEvents {
  std::function<void(const WebViewMessage&)> message;
  std::function<void(const std::string& url)> pageStarted;
  std::function<void(int statusCode, const std::string& url)> pageFinished;
  std::function<void(int errorCode, const std::string& errorText, const std::string& url)> pageFailed;
};

class NativeWebView {
 public:
  virtual ~NativeWebView() = default;

  // Canvas rectangle (canvas units, origin bottom left) the view covers.
  virtual void setFrame(Rect frame) = 0;
  virtual void load(const std::string& url) = 0;
  virtual void reload() = 0;
  // Gives up the load under way; it reports nothing more.
  virtual void stopLoading() = 0;
  virtual std::string url() const = 0;
  virtual void show(Fade fade, Edge edge, double duration) = 0;
  virtual void hide(Fade fade, Edge edge, double duration) = 0;
  virtual bool visible() const = 0;
  virtual void addUrlScheme(const std::string& scheme) = 0;
  virtual void setHorizontalScrollBarEnabled(bool enabled) = 0;
  virtual void setVerticalScrollBarEnabled(bool enabled) = 0;
  virtual void setBouncesEnabled(bool enabled) = 0;
  virtual void setBackgroundColor(Color color) = 0;
  virtual void setBackButtonEnabled(bool enabled) = 0;
  virtual void setOpacity(float opacity) = 0;
  virtual void setUserInteractionEnabled(bool enabled) = 0;
  // The runtime calls these from between frames, on the UI thread.
  virtual void setEvents(WebViewEvents events) = 0;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  virtual std::unique_ptr<NativeWebView> create(const std::string& name) = 0;
};

}  // namespace rehearse
