/*
 * Serves the HTML pages for creating an account and for a forgotten password. Each address has a
 * GET handler that shows the form and a POST handler that answers it. The language travels in a
 * hidden input, so the answer comes in the language of the form. A refused sign-up shows the same
 * form again with the error and the typed values.
 */
#include "service/page_support.h"
#include "service/routes.h"

namespace rehearse::service {
namespace {

// Label and value are escaped, since the value can be what a visitor typed. Name and type go into
// the markup as they stand, so pass fixed text for them. The name doubles as the input's id, which
// the label points to, and so must be unique on its page.
std::string field(std::string_view label, const char* name, const char* type,
                  const std::string& value = {}) {
  return "<label for=\"" + std::string(name) + "\">" + escapeHtml(label) +
         "</label>\n<input id=\"" + name + "\" name=\"" + name + "\" type=\"" + type +
         "\" value=\"" + escapeHtml(value) + "\" required>\n";
}

// An empty error leaves out the error paragraph, as on the first showing.
std::string signUpForm(Lang lang, const FormFields& form, const std::string& error) {
  std::string body;
  if (!error.empty()) body += "<p class=\"error\">" + escapeHtml(error) + "</p>\n";
  body += "<form method=\"post\" action=\"create_account.php\">\n";
  body += "<input type=\"hidden\" name=\"lang\" value=\"" + std::string(langCode(lang)) + "\">\n";
  body += field(text("account.name", lang), "name", "text", form.value("name"));
  body += field(text("account.email", lang), "email", "email", form.value("email"));
  // No value is passed, so a refused sign-up does not send the typed password back inside the
  // page.
  body += field(text("account.password", lang), "password", "password");
  body += "<p><button type=\"submit\">" + escapeHtml(text("account.create", lang)) +
          "</button></p>\n</form>\n";
  body += "<p>" + anchor("close://account", text("back", lang)) + "</p>";
  return htmlPage(lang, text("account.create", lang), body);
}

void showSignUp(ServiceContext&, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  // The request supplies the language alone; the empty FormFields keeps its other values out of
  // the inputs.
  replyPage(res, 200, signUpForm(langFrom(form.value("lang")), FormFields({}), {}));
}

void signUp(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  auto created =
      ctx.accounts.createUser(form.value("email"), form.value("name"), form.value("password"));
  // createUser returns either the new user or an error text, so a string in the variant means that
  // no account was made.
  if (auto* error = std::get_if<std::string>(&created)) {
    replyPage(res, 400, signUpForm(lang, form, *error));
    return;
  }
  std::string body = "<p>" + escapeHtml(text("account.created", lang)) + "</p>\n<p>" +
                     anchor("close://account", text("back", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("account.create", lang), body));
}

void showForgotPassword(ServiceContext&, const httplib::Request& req, httplib::Response& res) {
  Lang lang = langFrom(FormFields::from(req).value("lang"));
  std::string body =
      "<form method=\"post\" action=\"forgot_password.php\">\n<input type=\"hidden\" name=\"lang\" "
      "value=\"" +
      std::string(langCode(lang)) + "\">\n" + field(text("account.email", lang), "email", "email") +
      "<p><button type=\"submit\">" + escapeHtml(text("account.send", lang)) +
      "</button></p>\n</form>\n<p>" + anchor("close://account", text("back", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("account.forgot", lang), body));
}

// The answer is the same whether or not the address has an account, so the page cannot be
// used to find out who is registered. This development service sends no mail.
void forgotPassword(ServiceContext&, const httplib::Request& req, httplib::Response& res) {
  // The language is the one thing read from the form.
  Lang lang = langFrom(FormFields::from(req).value("lang"));
  std::string body = "<p>" + escapeHtml(text("account.sent", lang)) + "</p>\n<p>" +
                     anchor("close://account", text("back", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("account.forgot", lang), body));
}

}  // namespace

void addAccountPages(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/service/create_account.php", bound(ctx, showSignUp));
  server.Post("/service/create_account.php", bound(ctx, signUp));
  server.Get("/service/forgot_password.php", bound(ctx, showForgotPassword));
  server.Post("/service/forgot_password.php", bound(ctx, forgotPassword));
}

}  // namespace rehearse::service
