/*
 * Runs the VR practice landing page, where a user prepares a practice, starts it and shares its
 * recordings. vrLanding checks the user, bundles the request's data into a LandingView and picks a
 * handler by the posted action. A successful post changes the database and redirects to the same
 * page with "created" or "shared" in the query, which showLanding turns into the matching view. A
 * refused post shows the landing page again with an error and does not redirect.
 */
#include "service/page_support.h"
#include "service/routes.h"
#include "service/slide_sets.h"

namespace rehearse::service {
namespace {

constexpr int kMaxMinutes = 60;

// Holds references to the request, the form and the context, so it must not outlive the vrLanding
// call that builds it.
struct LandingView {
  ServiceContext& ctx;
  const httplib::Request& req;
  const FormFields& form;
  Lang lang;
  User user;
};

std::string option(const std::string& value, std::string_view label) {
  return "<option value=\"" + escapeHtml(value) + "\">" + escapeHtml(label) + "</option>";
}

std::string createForm(const LandingView& v) {
  std::string html = "<form method=\"post\" action=\"vr_landing.php\">\n" +
                     identityInputs(v.form, v.lang) +
                     "<input type=\"hidden\" name=\"action\" value=\"create\">\n";
  html += "<label for=\"slides\">" + escapeHtml(text("vr.slides", v.lang)) +
          "</label>\n<select id=\"slides\" name=\"slides\">";
  // The option value is the set's id, which createPractice looks up again when the form comes
  // back.
  for (const auto& set : loadSlideSets(v.ctx.content, v.ctx.urlsFor(v.req), v.lang))
    html += option(set.id, set.title);
  html += "</select>\n<label for=\"scene\">" + escapeHtml(text("vr.room", v.lang)) +
          "</label>\n<select id=\"scene\" name=\"scene\">" +
          option("business", text("vr.business", v.lang)) +
          option("hall", text("vr.hall", v.lang)) + "</select>\n";
  // The min and max attributes only guide the browser; createPractice checks the range itself.
  html += "<label for=\"esttime\">" + escapeHtml(text("vr.time", v.lang)) +
          "</label>\n<input id=\"esttime\" name=\"esttime\" type=\"number\" min=\"1\" max=\"" +
          std::to_string(kMaxMinutes) + "\" value=\"5\" required>\n";
  html += "<p><button type=\"submit\">" + escapeHtml(text("vr.create", v.lang)) +
          "</button></p>\n</form>\n";
  return html;
}

// Returns an empty string without recordings, so the heading does not stand alone.
std::string recordingsList(const LandingView& v) {
  auto recordings = v.ctx.recordings.listForPractices(v.user.id);
  if (recordings.empty()) return {};
  auto urls = v.ctx.urlsFor(v.req);
  std::string html = "<h2>" + escapeHtml(text("vr.recordings", v.lang)) + "</h2>\n";
  for (const auto& rec : recordings) {
    // preload="none" keeps the page from fetching every recording when it opens. Each recording
    // has its own form, so the button posts just that recording's id together with the identity.
    html += "<div class=\"post\"><p class=\"meta\">" + escapeHtml(rec.saved) +
            "</p><audio controls preload=\"none\" src=\"" +
            escapeHtml(urls.service() + "recordings/" + rec.file) +
            "\"></audio>\n<form method=\"post\" action=\"vr_landing.php\">" +
            identityInputs(v.form, v.lang) +
            "<input type=\"hidden\" name=\"action\" value=\"share\">" +
            "<input type=\"hidden\" name=\"recordingid\" value=\"" + std::to_string(rec.id) +
            "\"><button type=\"submit\">" + escapeHtml(text("vr.share", v.lang)) +
            "</button></form></div>\n";
  }
  return html;
}

// The notice is plain text and is escaped here; an empty one leaves the paragraph out, and error
// only chooses its style.
std::string landing(const LandingView& v, const std::string& notice, bool error) {
  std::string body;
  if (!notice.empty())
    body += std::string("<p class=\"") + (error ? "error" : "notice") + "\">" + escapeHtml(notice) +
            "</p>\n";
  body += createForm(v) + recordingsList(v);
  body += "<p>" + anchor("forum://open", text("goforum", v.lang)) + "</p>";
  return htmlPage(v.lang, text("vr", v.lang), body);
}

// The app reloads this page after it has uploaded the practice's recording, so the page
// reached after a form is always a GET (nothing is posted twice) and the "practice" command is
// sent by itself only the first time the page shows a record; the link is there for more.
std::string created(const LandingView& v, const Practice& practice) {
  std::string id = std::to_string(practice.id);
  std::string href = "practice://create?recordid=" + id;
  std::string body = "<p>" + escapeHtml(text("vr.created", v.lang)) + " " +
                     anchor(href, text("vr.start", v.lang)) + "</p>\n" + createForm(v) +
                     recordingsList(v) + "<p>" + anchor("forum://open", text("goforum", v.lang)) +
                     "</p>";
  // The storage key contains the record id, for example "practice-7", so a new practice is sent
  // again in the same session. It is set before the address changes, so that a reload finds it.
  // Only a number goes into the script, so it needs no quoting.
  std::string script = "if (!sessionStorage.getItem(\"practice-" + id +
                       "\")) {\n"
                       "  sessionStorage.setItem(\"practice-" +
                       id +
                       "\", \"sent\");\n"
                       "  window.location.href = \"" +
                       href + "\";\n}";
  return htmlPage(v.lang, text("vr", v.lang), body, script);
}

// Status 303 makes the browser follow a POST with a GET. The posted fields are lost on the way, so
// the identity is added to the query again: "created=7" becomes "?created=7&lang=...&deviceid=..."
// and so on.
void redirectToLanding(const LandingView& v, httplib::Response& res, const std::string& query) {
  res.set_redirect(v.ctx.urlsFor(v.req).site() + "speaking/vr_landing.php?" + query + "&" +
                       identityQuery(v.form, v.lang),
                   303);
}

void createPractice(const LandingView& v, httplib::Response& res) {
  auto sets = loadSlideSets(v.ctx.content, v.ctx.urlsFor(v.req), v.lang);
  auto set = findSlideSet(sets, v.form.value("slides"));
  std::string scene = v.form.value("scene");
  auto minutes = v.form.integer("esttime");
  // The posted values may differ from what the form offered, so each is checked again: 1 and 60
  // minutes pass, 0 and 61 are refused, and so is a scene other than the two options.
  if (!set || (scene != "business" && scene != "hall") || !minutes || *minutes < 1 ||
      *minutes > kMaxMinutes) {
    replyPage(res, 400, landing(v, std::string(text("vr.invalid", v.lang)), true));
    return;
  }
  auto id = v.ctx.practices.create(v.user.id, set->id, scene, *minutes);
  redirectToLanding(v, res, "created=" + std::to_string(id));
}

void sharePractice(const LandingView& v, httplib::Response& res) {
  auto id = v.form.integer("recordingid");
  // share gets the user's id along with the recording's; when it reports failure the page shows
  // "not found".
  if (!id || !v.ctx.forum.share("publicspeaking", *id, v.user.id)) {
    replyPage(res, 404, landing(v, std::string(text("notfound", v.lang)), true));
    return;
  }
  redirectToLanding(v, res, "shared=1");
}

void showLanding(const LandingView& v, httplib::Response& res) {
  auto createdId = v.form.integer("created");
  // The id in the query can be edited, so the practice must belong to this user. Otherwise the
  // page falls through to the views below.
  auto practice = createdId ? v.ctx.practices.findOwn(*createdId, v.user.id) : std::nullopt;
  if (practice)
    replyPage(res, 200, created(v, *practice));
  else if (v.form.value("shared") == "1")
    replyPage(res, 200, landing(v, std::string(text("vr.shared", v.lang)), false));
  else
    replyPage(res, 200, landing(v, {}, false));
}

void vrLanding(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  Lang lang = langFrom(form.value("lang"));
  auto user = requirePageUser(ctx, form, lang, res);
  if (!user) return;
  LandingView view{ctx, req, form, lang, *user};
  // Only a POST can carry an action. A GET with action=create in its query just shows the page,
  // and so does a POST with an unknown action.
  std::string action = req.method == "POST" ? form.value("action") : "";
  if (action == "create")
    createPractice(view, res);
  else if (action == "share")
    sharePractice(view, res);
  else
    showLanding(view, res);
}

}  // namespace

void addPracticePages(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/site/speaking/vr_landing.php", bound(ctx, vrLanding));
  server.Post("/site/speaking/vr_landing.php", bound(ctx, vrLanding));
}

}  // namespace rehearse::service
