#pragma once
// The URL rules shared by every controller that opens a page or fetches media.
//
// Identity suffix: pages loaded into the web views carry the user's identity in their query,
// always in the order lang, deviceid, token, userid. Only addresses whose traffic stays private
// carry it (https, or http to this device: isPrivateTransport); a catalogue or a link table
// naming a plain http address elsewhere gets that page without the identity, and a log line. Each value is percent-encoded (letters,
// digits and "-._~" kept): a token or user id holding "&", "#", "=" or a blank would otherwise
// add, cut or change query parameters. Typical tokens and ids are unchanged by this, and the
// service decodes its query as before.
#include <string>
#include <string_view>

namespace rehearse {

class PrefsStore;

struct Identity {
  std::string lang;
  std::string deviceId;
  std::string token;
  std::string userId;

  // The controller's language and the device id beside the signed-in user from the store.
  static Identity of(std::string lang, std::string deviceId, const PrefsStore& prefs);
};

// Every byte but the unreserved characters (RFC 3986) as "%" and two upper-case hex digits.
std::string percentEncode(std::string_view text);

// url + "?lang=..." when url has no query yet, url + "&lang=..." when it has one; a fragment
// stays at the end, where the browser expects it. Any other url than an https one or an http
// one to a loopback address is returned as it is.
std::string withIdentity(std::string_view url, const Identity& identity);

// The page kinds of the no-content page.
enum class PageKind { content, example, answer, glossary };

// baseURL + path, or for an empty path the no-content page of that kind; then the identity.
std::string pageUrl(std::string_view baseURL, std::string_view path, PageKind kind,
                    const Identity& identity);

// Media_baseURL + path; nothing is appended.
std::string mediaUrl(std::string_view mediaBaseURL, std::string_view path);

}  // namespace rehearse
