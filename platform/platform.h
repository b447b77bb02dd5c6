#pragma once
// The bundle of platform interfaces a runtime hands to the engine. Every pointer is set by
// the runtime (simulated or Qt); controllers reach them through Runtime::platform().
namespace rehearse {

class Http;
class Device;
class Resources;
class XrRuntime;
class Keyboard;
class WebViewHost;
class VideoHost;
class Microphone;
class AudioOutput;
class ShareSheet;
class Browser;
class SpeechRecognizerFactory;
class Cameras;
class Background;
class AudioTrackDecoder;

struct Platform {
  Http* http = nullptr;
  Device* device = nullptr;
  Resources* resources = nullptr;
  XrRuntime* xr = nullptr;
  Keyboard* keyboard = nullptr;
  WebViewHost* webViews = nullptr;
  VideoHost* video = nullptr;
  Microphone* microphone = nullptr;
  AudioOutput* audio = nullptr;
  ShareSheet* shareSheet = nullptr;
  Browser* browser = nullptr;
  SpeechRecognizerFactory* speech = nullptr;
  Cameras* cameras = nullptr;
  Background* background = nullptr;
  AudioTrackDecoder* audioTracks = nullptr;
};

}  // namespace rehearse
