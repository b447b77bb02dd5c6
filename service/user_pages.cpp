/*
 * Builds the HTML pages for the menu, the news, two forums and the analysis of one recording. Each
 * handler reads the request's fields, picks the language from them and, except for the news, goes
 * on only if requirePageUser gives a user. The body is put together as a string, with names,
 * transcripts and news passed through escapeHtml, then wrapped by htmlPage and sent by replyPage.
 * Both forums share forumBody, and the forums and the analysis share the audio player and the
 * transcript rendering.
 */
#include "service/page_support.h"
#include "service/routes.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace rehearse::service {
namespace {

std::string item(const std::string& href, std::string_view label) {
  return "<li>" + anchor(href, label) + "</li>\n";
}

void menu(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  auto user = requirePageUser(ctx, form, lang, res);
  // requirePageUser was given the response, so without a user the handler leaves it as it is and
  // adds nothing.
  if (!user) return;
  auto urls = ctx.urlsFor(req);
  std::string body = "<p class=\"meta\">" + escapeHtml(text("hello", lang)) + " " +
                     escapeHtml(user->name) + "</p>\n";
  body += "<ul class=\"menu\">\n";
  body += item("close://menu", text("close", lang));
  // The news page is a request of its own that reads its language from the fields again, so the
  // link is built from this form and language.
  body += item(command(urls, "open", urls.host + "/site/news.php?" + identityQuery(form, lang)),
               text("news", lang));
  body += item("pop://example.org/", text("website", lang));
  body += item("pops://example.org/privacy", text("privacy", lang));
  body += item(command(urls, "download", urls.host + "/media/docs/user-guide.pdf"),
               text("guide", lang));
  body += item("signout://", text("signout", lang));
  body += "</ul>";
  replyPage(res, 200, htmlPage(lang, text("menu", lang), body));
}

// Needs no user. A missing document, an "items" that is no array and an empty array all end in the
// same "no news" line.
void news(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  auto doc = ctx.content.json("news.json", ctx.urlsFor(req));
  std::string body;
  std::string code(langCode(lang));
  if (doc && doc->contains("items") && (*doc)["items"].is_array() && !(*doc)["items"].empty()) {
    for (const auto& n : (*doc)["items"]) {
      // Title and text are objects keyed by language code, read in the page's language, then "EN",
      // then as empty text. The conditional yields a copy whose life the reference extends, so v
      // stays valid until the return.
      auto pick = [&](const char* key) {
        const auto& v = n.contains(key) ? n[key] : nlohmann::json::object();
        return v.value(code, v.value("EN", std::string()));
      };
      body += "<div class=\"post\"><p class=\"meta\">" + escapeHtml(n.value("date", "")) +
              "</p><h2>" + escapeHtml(pick("title")) + "</h2><p>" + escapeHtml(pick("text")) +
              "</p></div>\n";
    }
  } else {
    body += "<p>" + escapeHtml(text("news.none", lang)) + "</p>\n";
  }
  body += "<p>" + anchor("close://news", text("close", lang)) + "</p>";
  replyPage(res, 200, htmlPage(lang, text("news", lang), body));
}

// The whole address is escaped because it sits inside a quoted attribute. With preload off, a
// forum with many posts does not ask the browser to fetch every recording when it opens.
std::string audioPlayer(const BaseUrls& urls, const std::string& file) {
  return "<audio controls preload=\"none\" src=\"" +
         escapeHtml(urls.service() + "recordings/" + file) + "\"></audio>";
}

// Line breaks of a transcript survive into the page; everything else is plain text.
std::string transcriptHtml(const std::string& transcript, Lang lang) {
  // A transcript of nothing but blanks and line breaks counts as missing.
  if (transcript.find_first_not_of(" \r\n\t") == std::string::npos)
    return "<p class=\"meta\">" + escapeHtml(text("transcript.none", lang)) + "</p>";
  std::string html = "<p>";
  std::istringstream lines(transcript);
  bool first = true;
  // The break goes before each line but the first, so "a\n\nb" becomes a<br><br>b and a final line
  // break adds nothing.
  for (std::string line; std::getline(lines, line);) {
    if (!first) html += "<br>";
    html += escapeHtml(line);
    first = false;
  }
  return html + "</p>";
}

// A module of 0 or less leaves out the module line, but the number still goes to the query for the
// posts. An empty forum gets a message instead of a blank page.
std::string forumBody(ServiceContext& ctx, const BaseUrls& urls, const std::string& forum,
                      std::int64_t module, Lang lang) {
  std::string body;
  if (module > 0)
    body += "<p class=\"meta\">" + escapeHtml(text("forum.module", lang)) + " " +
            std::to_string(module) + "</p>\n";
  auto posts = ctx.forum.posts(forum, module);
  if (posts.empty()) body += "<p>" + escapeHtml(text("forum.none", lang)) + "</p>\n";
  for (const auto& p : posts) {
    body += "<div class=\"post\"><p class=\"meta\">" + escapeHtml(text("forum.by", lang)) + " " +
            escapeHtml(p.author) + " · " + escapeHtml(p.posted) + "</p>\n" +
            audioPlayer(urls, p.file) + "\n" + transcriptHtml(p.transcript, lang) + "</div>\n";
  }
  return body;
}

void interpretingForum(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  if (!requirePageUser(ctx, form, lang, res)) return;
  // A module that is absent or not a number becomes 0, which shows no module line.
  auto module = form.integer("module").value_or(0);
  replyPage(res, 200,
            htmlPage(lang, text("forum", lang),
                     forumBody(ctx, ctx.urlsFor(req), "interpreting", module, lang)));
}

void speakingForum(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  if (!requirePageUser(ctx, form, lang, res)) return;
  std::string body = forumBody(ctx, ctx.urlsFor(req), "publicspeaking", 0, lang);
  replyPage(res, 200, htmlPage(lang, text("forum", lang), body));
}

// Words are runs of characters between white space: "well, yes  indeed" counts 3, and punctuation
// standing alone counts as a word.
std::size_t wordCount(const std::string& transcript) {
  std::istringstream words(transcript);
  std::size_t n = 0;
  for (std::string w; words >> w;) ++n;
  return n;
}

void voiceAnalysis(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  auto user = requirePageUser(ctx, form, lang, res);
  if (!user) return;
  auto id = form.integer("recordid");
  auto rec = id ? ctx.recordings.find(*id) : std::nullopt;
  std::string close = "<p>" + anchor("close://analysis", text("close", lang)) + "</p>";
  // An unknown id, a missing one and another user's recording get the same 404, so the page does
  // not tell whether someone else's recording exists.
  if (!rec || rec->userId != user->id) {
    replyPage(
        res, 404,
        htmlPage(lang, text("analysis", lang),
                 "<p class=\"error\">" + escapeHtml(text("notfound", lang)) + "</p>\n" + close));
    return;
  }
  auto words = wordCount(rec->transcript);
  char duration[32], rate[32];
  std::snprintf(duration, sizeof duration, "%.1f", rec->duration);
  // Words per minute: 45 words in 30 seconds give 45 * 60 / 30 = 90. std::round takes halves up,
  // so 29 words in 24 seconds, 72.5, show as 73, where "%.0f" alone would give 72. Without a
  // positive duration there is nothing to divide by, and a dash is shown.
  if (rec->duration > 0)
    std::snprintf(rate, sizeof rate, "%.0f", std::round(words * 60.0 / rec->duration));
  else
    std::snprintf(rate, sizeof rate, "–");
  std::string body =
      "<p class=\"meta\">" + escapeHtml(text("saved", lang)) + ": " + escapeHtml(rec->saved) +
      "</p>\n" + audioPlayer(ctx.urlsFor(req), rec->file) + "\n<dl>\n<dt>" +
      escapeHtml(text("duration", lang)) + "</dt><dd id=\"duration\">" + duration + " " +
      escapeHtml(text("seconds", lang)) + "</dd>\n<dt>" + escapeHtml(text("words", lang)) +
      "</dt><dd id=\"words\">" + std::to_string(words) + "</dd>\n<dt>" +
      escapeHtml(text("rate", lang)) + "</dt><dd id=\"rate\">" + rate + " " +
      escapeHtml(text("wpm", lang)) + "</dd>\n</dl>\n<h2>" + escapeHtml(text("transcript", lang)) +
      "</h2>\n" + transcriptHtml(rec->transcript, lang) + "\n" + close;
  replyPage(res, 200, htmlPage(lang, text("analysis", lang), body));
}

}  // namespace

// ServiceContext holds an atomic and cannot be copied, so the handlers work on ctx itself, which
// has to outlive their use by the server.
void addUserPages(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/service/menu.php", bound(ctx, menu));
  server.Get("/site/news.php", bound(ctx, news));
  server.Get("/service/interpreting/forum.php", bound(ctx, interpretingForum));
  server.Get("/site/speaking/forum.php", bound(ctx, speakingForum));
  server.Get("/site/interpreting/voice_analysis.php", bound(ctx, voiceAnalysis));
}

}  // namespace rehearse::service
