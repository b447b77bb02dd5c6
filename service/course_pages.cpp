#include "service/page_support.h"
#include "service/routes.h"

#include <regex>

namespace rehearse::service {
namespace {

std::string pageKindTitle(const std::string& kind, Lang lang) {
  for (const char* known : {"content", "example", "answer", "glossary"})
    if (kind == known) return std::string(text("page." + kind, lang));
  return std::string(text("nocontent", lang));
}

std::string pick(const nlohmann::json& localised, Lang lang) {
  if (localised.is_string()) return localised.get<std::string>();
  if (!localised.is_object()) return {};
  return localised.value(std::string(langCode(lang)), localised.value("EN", std::string()));
}

void noContent(ServiceContext&, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  std::string body = "<p class=\"meta\">" + escapeHtml(pageKindTitle(form.value("page"), lang)) +
                     "</p>\n<p>" + escapeHtml(text("nocontent.text", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("nocontent", lang), body));
}

// Catalogue pages of both modules: "pages.json" of the content folder holds their titles and
// bodies (trusted content written by the generator) by page id.
void coursePage(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  static const std::regex idPattern("^[a-z0-9-]{1,64}$");
  std::string id = form.value("id");
  auto pages = ctx.content.json("pages.json", ctx.urlsFor(req));
  if (!std::regex_match(id, idPattern) || !pages || !pages->contains(id)) {
    noContent(ctx, req, res);
    return;
  }
  const auto& page = (*pages)[id];
  replyPage(res, 200,
            htmlPage(lang, pick(page.value("title", nlohmann::json()), lang),
                     pick(page.value("body", nlohmann::json()), lang)));
}

std::string question(int n, Lang lang) {
  static const char* prompts[3][3] = {
      {"The practice material was at the right level.", "練習材料的程度合適。",
       "练习材料的程度合适。"},
      {"The app was easy to use.", "應用程式容易使用。", "应用程序容易使用。"},
      {"I would recommend this course.", "我會推薦這個課程。", "我会推荐这个课程。"},
  };
  std::string html =
      "<fieldset><legend>" + escapeHtml(prompts[n][static_cast<int>(lang)]) + "</legend>";
  for (int v = 1; v <= 5; ++v)
    html += "<label><input type=\"radio\" name=\"q" + std::to_string(n) + "\" value=\"" +
            std::to_string(v) + "\"> " + std::to_string(v) + "</label>";
  return html + "</fieldset>\n";
}

// Target of the questionnaire and survey links that open inside the app.
void questionnaire(ServiceContext&, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  std::string body;
  if (req.method == "POST") {
    body = "<p>" + escapeHtml(text("questionnaire.thanks", lang)) + "</p>";
  } else {
    body = "<p class=\"meta\">" + escapeHtml(form.value("form")) +
           "</p>\n<form method=\"post\">\n" + identityInputs(form, lang) +
           "<input type=\"hidden\" name=\"form\" value=\"" + escapeHtml(form.value("form")) +
           "\">\n";
    for (int n = 0; n < 3; ++n) body += question(n, lang);
    body += "<p><button type=\"submit\">" + escapeHtml(text("questionnaire.submit", lang)) +
            "</button></p>\n</form>";
  }
  body += "\n<p>" + anchor("close://questionnaire", text("close", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("questionnaire", lang), body));
}

}  // namespace

void addCoursePages(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/service/nocontent.php", bound(ctx, noContent));
  server.Get("/service/interpreting/page.php", bound(ctx, coursePage));
  server.Get("/service/speaking/page.php", bound(ctx, coursePage));
  server.Get("/service/questionnaire.php", bound(ctx, questionnaire));
  server.Post("/service/questionnaire.php", bound(ctx, questionnaire));
}

}  // namespace rehearse::service
