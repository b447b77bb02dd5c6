/*
 * Builds the addresses for pages and media and decides whether the user's identity goes into them.
 * pageUrl settles the path first and then hands the whole address to withIdentity, which asks
 * isPrivateTransport before adding anything. Identity::of copies the token and user id when
 * called, so an Identity kept across a change of user still holds the old values.
 */
#include "core/url_rules.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/redaction.h"
#include "core/url_origin.h"
#include "engine/log.h"

namespace rehearse {
namespace {

std::string_view kindName(PageKind kind) {
  switch (kind) {
    case PageKind::content: return "content";
    case PageKind::example: return "example";
    case PageKind::answer: return "answer";
    case PageKind::glossary: return "glossary";
  }
  return "content";
}

}  // namespace

Identity Identity::of(std::string lang, std::string deviceId, const PrefsStore& prefs) {
  return {std::move(lang), std::move(deviceId), prefs.getString(prefs::token),
          prefs.getString(prefs::userid)};
}

std::string percentEncode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned char so that bytes from 0x80 up stay positive; c >> 4 then remains within
  // the sixteen digits of `hex`. "&" is 0x26 and becomes "%26".
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string withIdentity(std::string_view url, const Identity& identity) {
  if (!isPrivateTransport(url)) {
    log::info("Opening " + redactCredentials(url) + " without the identity: it is neither https nor this device");
    return std::string(url);
  }
  auto fragmentAt = url.find('#');
  auto beforeFragment = url.substr(0, fragmentAt);
  auto fragment = fragmentAt == std::string_view::npos ? std::string_view() : url.substr(fragmentAt);

  std::string out(beforeFragment);
  // Only the part before "#" is searched, since a "?" inside a fragment starts no query: "p#a?b"
  // becomes "p?lang=...#a?b".
  out += beforeFragment.find('?') == std::string_view::npos ? "?lang=" : "&lang=";
  out += percentEncode(identity.lang);
  out += "&deviceid=" + percentEncode(identity.deviceId);
  out += "&token=" + percentEncode(identity.token);
  out += "&userid=" + percentEncode(identity.userId);
  out += fragment;
  return out;
}

std::string pageUrl(std::string_view baseURL, std::string_view path, PageKind kind,
                    const Identity& identity) {
  std::string url = std::string(baseURL) + std::string(path);
  // The no-content address brings its own query, so withIdentity continues it with "&".
  if (path.empty())
    url += "nocontent.php?lang=" + percentEncode(identity.lang) + "&page=" + std::string(kindName(kind));
  return withIdentity(url, identity);
}

std::string mediaUrl(std::string_view mediaBaseURL, std::string_view path) {
  return std::string(mediaBaseURL) + std::string(path);
}

}  // namespace rehearse
