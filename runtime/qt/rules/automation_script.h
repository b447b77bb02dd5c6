#pragma once
// The line script of the automation mode (`rehearse --script FILE`): one step per line, "#"
// starts a comment line, blank lines are skipped.
//
//   tap OBJECT-PATH                  a finger tap at the middle of the object
//   type OBJECT-PATH TEXT            tap the input, then type TEXT (the rest of the line)
//   wait SECONDS
//   wait-open OBJECT-PATH [TIMEOUT]  until the object is open (default 10 s)
//   wait-closed OBJECT-PATH [TIMEOUT] until it is not open (a loading panel has gone)
//   wait-file PATH [TIMEOUT]         until the file exists (default 10 s): what a test driving
//                                    the app from outside has done, such as stopping a service
//   expect-open OBJECT-PATH
//   expect-text OBJECT-PATH TEXT     a label's or an input's text equals TEXT exactly
//   wait-text OBJECT-PATH TEXT       until it does (10 s at most), e.g. a reply's message
//   expect-visible OBJECT-PATH       open, wholly on the screen, and on top at its middle (no
//                                    panel or web view over it)
//   web-command VIEW URL             as if the page in the web view VIEW navigated to URL
//   orientation NAME                 turn the phone: portrait, landscape-left, ...
//   key NAME                         a key down for one frame: a letter A-Z, Escape, or a key
//                                    the keyboard's focus takes: Tab, Backtab (Shift+Tab),
//                                    Enter, Space, Left, Right, Up, Down
//   write TEXT                       TEXT typed wherever the keyboard's focus is (no tap); the
//                                    report shows it as dots, since it may be a password
//   tab-to OBJECT-PATH               Tab until the keyboard's focus is on the object's control
//   expect-focus OBJECT-PATH         the keyboard's focus is on it
//   screenshot FILE                  the window as it is drawn now, as PNG
//   look YAW PITCH                   turn the head in a VR scene (degrees; pitch > 0 looks down)
//   trigger                          the viewer's trigger (a tap on the view)
//   xr-close, xr-gear                the viewer overlay's close and gear controls
//   expect-gaze OBJECT-PATH          the gaze pointer rests on the object
//   expect-picture OBJECT-PATH NAME  an image or a 3D surface shows the picture NAME
//   quit
#include <string>
#include <vector>

namespace rehearse {

struct ScriptStep {
  enum class Kind {
    Tap, Type, Write, Wait, WaitOpen, WaitClosed, WaitFile, ExpectOpen, ExpectText, WaitText, ExpectVisible, WebCommand, Orientation, Key, TabTo, ExpectFocus,
    Screenshot, Look, Trigger, XrClose, XrGear, ExpectGaze, ExpectPicture, Quit
  };
  Kind kind = Kind::Quit;
  int line = 0;
  std::string source;  // the line as written, for the report
  std::string target;  // object path, view name, orientation or file
  std::string text;    // typed text, expected text or URL
  double seconds = 0;  // wait, or the timeout of the wait-… steps
  double yaw = 0, pitch = 0;  // look
  int key = 0;         // as the engine's keyboard names it: 'A' to 'Z', Keyboard::Escape; or a ScriptKey
};

// The keys that move and use the keyboard's focus, which the engine's keyboard never sees.
struct ScriptKey {
  static constexpr int Tab = 9, Enter = 13, Space = 32;
  static constexpr int Backtab = 0x100, Left = 0x101, Right = 0x102, Up = 0x103, Down = 0x104;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // "line 3: unknown command tapp"; empty when the script is usable
};

ParsedScript parseAutomationScript(const std::string& text);

}  // namespace rehearse
