/*
 * Turns the text of an automation script into a list of steps, or into one error that names the
 * line at fault. Each line is trimmed and its first word looked up in a command table, whose entry
 * says how many words, what text or what timeout to take from the remainder. The helpers eat that
 * remainder from the front, so the order of the reads is the grammar. The first bad line ends the
 * parse and empties the list, so a caller never gets half a script.
 */
#include "runtime/qt/rules/automation_script.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/keyboard.h"

namespace rehearse {

namespace {

using Kind = ScriptStep::Kind;

// One row of the grammar. No row sets both flags: a rest text swallows the whole remainder, so a
// timeout after it could not be told from the text.
struct Command {
  Kind kind;
  int words;       // words after the command that are required
  bool restText;   // the rest of the line after them is a text (may be empty, may have blanks)
  bool optionalSeconds;
};

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"tap", {Kind::Tap, 1, false, false}},
      {"type", {Kind::Type, 1, true, false}},
      {"write", {Kind::Write, 0, true, false}},
      {"wait", {Kind::Wait, 1, false, false}},
      {"wait-open", {Kind::WaitOpen, 1, false, true}},
      {"wait-closed", {Kind::WaitClosed, 1, false, true}},
      {"wait-file", {Kind::WaitFile, 1, false, true}},
      {"expect-open", {Kind::ExpectOpen, 1, false, false}},
      {"expect-text", {Kind::ExpectText, 1, true, false}},
      {"wait-text", {Kind::WaitText, 1, true, false}},
      {"expect-visible", {Kind::ExpectVisible, 1, false, false}},
      {"web-command", {Kind::WebCommand, 2, false, false}},
      {"orientation", {Kind::Orientation, 1, false, false}},
      {"key", {Kind::Key, 1, false, false}},
      {"tab-to", {Kind::TabTo, 1, false, false}},
      {"expect-focus", {Kind::ExpectFocus, 1, false, false}},
      {"screenshot", {Kind::Screenshot, 1, false, false}},
      {"look", {Kind::Look, 2, false, false}},
      {"trigger", {Kind::Trigger, 0, false, false}},
      {"xr-close", {Kind::XrClose, 0, false, false}},
      {"xr-gear", {Kind::XrGear, 0, false, false}},
      {"expect-gaze", {Kind::ExpectGaze, 1, false, false}},
      {"expect-picture", {Kind::ExpectPicture, 2, false, false}},
      {"quit", {Kind::Quit, 0, false, false}},
  };
  return table;
}

// The keys the app has shortcuts for (the letters and the back key) and the focus's keys.
bool parseKey(const std::string& word, int& out) {
  static const std::map<std::string, int> named = {
      {"Escape", Keyboard::Escape}, {"Tab", ScriptKey::Tab},     {"Backtab", ScriptKey::Backtab},
      {"Enter", ScriptKey::Enter},  {"Space", ScriptKey::Space}, {"Left", ScriptKey::Left},
      {"Right", ScriptKey::Right},  {"Up", ScriptKey::Up},       {"Down", ScriptKey::Down}};
  // Names are tried before letters. A letter must be a single capital, so "A" gives its character
  // code 65 while "a" is refused.
  if (auto it = named.find(word); it != named.end()) {
    out = it->second;
    return true;
  }
  if (word.size() != 1 || word[0] < 'A' || word[0] > 'Z') return false;
  out = word[0];
  return true;
}

bool parseNumber(const std::string& word, double& out) {
  // from_chars ignores the locale and skips no leading blanks. It stops at the first character
  // that does not fit, so the end check is what refuses "5s"; by then 5 is already in out, which
  // counts only when the result is true.
  auto end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool parseSeconds(const std::string& word, double& out) { return parseNumber(word, out) && out >= 0; }

std::string trimmed(const std::string& s) {
  // The carriage return is trimmed too, since getline leaves it on lines that end in CR LF.
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits off the next blank-separated word; `rest` keeps what follows it, less one blank.
std::string nextWord(std::string& rest) {
  auto b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) {
    rest.clear();
    return {};
  }
  auto e = rest.find_first_of(" \t", b);
  std::string word = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // Only one blank goes: "type Name  Bob" with two blanks before Bob leaves " Bob" as the text.
  rest = e == std::string::npos ? std::string() : rest.substr(e + 1);
  return word;
}

}  // namespace

ParsedScript parseAutomationScript(const std::string& text) {
  ParsedScript parsed;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // Trimming comes before the split, so a text argument loses the blanks at its end. A "#"
    // starts a comment only as the first character; further on it belongs to the arguments.
    std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      parsed.error = "line " + std::to_string(number) + ": " + why;
      parsed.steps.clear();
      return parsed;
    };
    std::string rest = line;
    std::string name = nextWord(rest);
    auto it = commands().find(name);
    if (it == commands().end()) return fail("unknown command " + name);
    const Command& command = it->second;
    ScriptStep step;
    step.kind = command.kind;
    step.line = number;
    step.source = line;
    std::vector<std::string> words;
    for (int i = 0; i < command.words; ++i) {
      std::string word = nextWord(rest);
      if (word.empty()) return fail(name + " needs " + std::to_string(command.words) + " argument(s)");
      words.push_back(word);
    }
    if (!words.empty()) step.target = words[0];
    // The table requires two words for both commands, and the loop above has failed already if one
    // was missing.
    if (command.kind == Kind::WebCommand || command.kind == Kind::ExpectPicture) step.text = words[1];
    if (command.kind == Kind::Look && (!parseNumber(words[0], step.yaw) || !parseNumber(words[1], step.pitch)))
      return fail("look needs two angles in degrees, yaw and pitch");
    if (command.restText) {
      // The text is everything after the one blank that ends the path, so leading blanks
      // and an empty text can be expressed.
      step.text = rest;
      rest.clear();
    }
    if (command.kind == Kind::Wait && !parseSeconds(step.target, step.seconds))
      return fail("wait needs a number of seconds, not " + step.target);
    if (command.kind == Kind::Key && !parseKey(step.target, step.key))
      return fail("key needs a letter A to Z, Escape, Tab, Backtab, Enter, Space, Left, Right, Up or Down, not " +
                  step.target);
    if (command.kind == Kind::WaitText) step.seconds = 10;  // the text takes the rest of the line
    if (command.optionalSeconds) {
      // The default stands unless a timeout follows: "wait-open Menu" waits up to 10 seconds,
      // "wait-open Menu 2.5" up to 2.5.
      step.seconds = 10;
      std::string timeout = nextWord(rest);
      if (!timeout.empty() && !parseSeconds(timeout, step.seconds))
        return fail(name + " timeout must be a number of seconds, not " + timeout);
    }
    // Whatever no rule has taken is an error, so "tap Menu now" fails on "now". An object path
    // with a blank in it fails the same way.
    if (!trimmed(rest).empty()) return fail("unexpected words after " + name + ": " + trimmed(rest));
    parsed.steps.push_back(std::move(step));
  }
  return parsed;
}

}  // namespace rehearse
