/*
 * Serves the course pages, the page shown when there is no content, and the questionnaire. Titles
 * and bodies come from JSON files that are read anew for each request, with addresses filled in
 * for the caller. A text that may exist in several languages goes through pick. An unknown page
 * ends in noContent, and an unknown form gets a general title, so a gap in the content still gives
 * a readable page.
 */
#include "service/page_support.h"
#include "service/routes.h"

#include <regex>

namespace rehearse::service {
namespace {

// The text key is built just for the four known kinds; any other value from the request gets the
// general title and does not become a key.
std::string pageKindTitle(const std::string& kind, Lang lang) {
  for (const char* known : {"content", "example", "answer", "glossary"})
    if (kind == known) return std::string(text("page." + kind, lang));
  return std::string(text("nocontent", lang));
}

// Takes a plain string as it is, or an object keyed by language code. {"EN": "Hello"} gives
// "Hello" for a language it lacks, an object with neither key gives an empty text, and so does
// null or any other type.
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
  // The order matters: pages must be known to exist before contains looks into it, and contains
  // must succeed before the lookup below, because operator[] would add a null entry for an unknown
  // id.
  if (!std::regex_match(id, idPattern) || !pages || !pages->contains(id)) {
    // Reads the same request again, so its "page" and "lang" values shape the reply, which has
    // status 200.
    noContent(ctx, req, res);
    return;
  }
  const auto& page = (*pages)[id];
  // A missing title or body becomes null here, and pick turns that into an empty text.
  replyPage(res, 200,
            htmlPage(lang, pick(page.value("title", nlohmann::json()), lang),
                     pick(page.value("body", nlohmann::json()), lang)));
}

// Every point of the scale says what it means, so an answer never rests on a guess about
// which end is which.
std::string question(int n, Lang lang) {
  // A row is a question and a column a language, indexed by Lang's numeric value, so the columns
  // must keep the order of that enum. n is not checked and must be 0 to 2; a further question
  // needs a larger array and a higher limit in questionnaire's loop.
  static const char* prompts[3][3] = {
      {"The practice material was at the right level.", "練習材料的程度合適。",
       "练习材料的程度合适。"},
      {"The app was easy to use.", "應用程式容易使用。", "应用程序容易使用。"},
      {"I would recommend this course.", "我會推薦這個課程。", "我会推荐这个课程。"},
  };
  static const char* meanings[5][3] = {
      {"Strongly disagree", "非常不同意", "非常不同意"},
      {"Disagree", "不同意", "不同意"},
      {"Neither agree nor disagree", "無意見", "无意见"},
      {"Agree", "同意", "同意"},
      {"Strongly agree", "非常同意", "非常同意"},
  };
  auto l = static_cast<int>(lang);
  std::string html =
      "<fieldset class=\"scale\"><legend>" + escapeHtml(prompts[n][l]) + "</legend>\n";
  // Values run from 1 to 5 but the meanings from 0, so value 4 shows meanings[3], "Agree". The
  // shared name, such as "q0", lets one point per question be chosen.
  for (int v = 1; v <= 5; ++v)
    html += "<label><input type=\"radio\" name=\"q" + std::to_string(n) + "\" value=\"" +
            std::to_string(v) + "\"><span class=\"point\">" + std::to_string(v) +
            "</span><span>" + escapeHtml(meanings[v - 1][l]) + "</span></label>\n";
  return html + "</fieldset>\n";
}

// The form's title from forms.json of the content folder; a form it does not list is shown
// by its kind alone, never by its id.
std::string formTitle(ServiceContext& ctx, const httplib::Request& req, const std::string& id,
                      Lang lang) {
  auto forms = ctx.content.json("forms.json", ctx.urlsFor(req));
  // Tests each level before reading it, so a missing file, an unknown id or an entry that is not
  // an object falls through to the general title.
  if (forms && forms->is_object() && forms->contains(id) && (*forms)[id].is_object()) {
    auto title = pick((*forms)[id].value("title", nlohmann::json()), lang);
    if (!title.empty()) return title;
  }
  return std::string(text("questionnaire", lang));
}

// Target of the questionnaire and survey links that open inside the app.
void questionnaire(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  std::string id = form.value("form");
  std::string body;
  // One handler serves both methods: a GET shows the form and a POST the thanks.
  if (req.method == "POST") {
    body = "<p class=\"notice\">" + escapeHtml(text("questionnaire.thanks", lang)) + "</p>";
  } else {
    // The form has no action, so the browser posts it back to the address it came from. The hidden
    // "form" input carries the id along, which gives the answer page the same title.
    body = "<p class=\"meta\">" + escapeHtml(text("questionnaire.intro", lang)) +
           "</p>\n<form method=\"post\">\n" + identityInputs(form, lang) +
           "<input type=\"hidden\" name=\"form\" value=\"" + escapeHtml(id) + "\">\n";
    for (int n = 0; n < 3; ++n) body += question(n, lang);
    body += "<p><button type=\"submit\">" + escapeHtml(text("questionnaire.submit", lang)) +
            "</button></p>\n</form>";
  }
  body += "\n<p>" + anchor("close://questionnaire", text("close", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, formTitle(ctx, req, id, lang), body));
}

}  // namespace

// Both modules share coursePage, which does not look at the path, so an id gives the same page
// under either address.
void addCoursePages(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/service/nocontent.php", bound(ctx, noContent));
  server.Get("/service/interpreting/page.php", bound(ctx, coursePage));
  server.Get("/service/speaking/page.php", bound(ctx, coursePage));
  server.Get("/service/questionnaire.php", bound(ctx, questionnaire));
  server.Post("/service/questionnaire.php", bound(ctx, questionnaire));
}

}  // namespace rehearse::service
