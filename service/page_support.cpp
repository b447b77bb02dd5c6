/*
 * Shared building blocks for the HTML pages: they carry the caller's identity from page to page,
 * build links, send replies and turn away callers who are not signed in. Identity travels in the
 * query or in hidden form inputs, so a page that leaves it out of a link or form loses the user.
 */
#include "service/page_support.h"

namespace rehearse::service {

std::string identityQuery(const FormFields& form, Lang lang) {
  using httplib::detail::encode_query_param;
  return "lang=" + std::string(langCode(lang)) +
         "&deviceid=" + encode_query_param(form.value("deviceid")) +
         "&token=" + encode_query_param(form.value("token")) +
         "&userid=" + encode_query_param(form.value("userid"));
}

std::string identityInputs(const FormFields& form, Lang lang) {
  std::string html =
      "<input type=\"hidden\" name=\"lang\" value=\"" + std::string(langCode(lang)) + "\">";
  for (const char* name : {"deviceid", "token", "userid"})
    html += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
            escapeHtml(form.value(name)) + "\">";
  return html;
}

// Takes href unescaped: the & between the parts of an identityQuery result becomes &amp; here, and
// escaping it beforehand would double it.
std::string anchor(const std::string& href, std::string_view label) {
  return "<a href=\"" + escapeHtml(href) + "\">" + escapeHtml(label) + "</a>";
}

void replyPage(httplib::Response& res, int status, const std::string& html) {
  res.status = status;
  // Pages carry the token in their links and forms, so no cache may keep them.
  res.set_header("Cache-Control", "no-store");
  res.set_content(html, "text/html; charset=utf-8");
}

std::optional<User> requirePageUser(ServiceContext& ctx, const FormFields& form, Lang lang,
                                    httplib::Response& res) {
  auto user = ctx.accounts.authenticate(form.credentials());
  if (!user) {
    // The 401 page is complete at this point; on an empty result the caller just returns.
    std::string body = "<p class=\"error\">" + escapeHtml(text("signin.again", lang)) +
                       "</p>\n<p>" + anchor("signout://", text("signout", lang)) + "</p>";
    replyPage(res, 401, htmlPage(lang, text("signout", lang), body));
  }
  return user;
}

std::string command(const BaseUrls& urls, std::string_view plainScheme, const std::string& rest) {
  return std::string(plainScheme) + (urls.secure() ? "s" : "") + "://" + rest;
}

}  // namespace rehearse::service
