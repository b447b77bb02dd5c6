/*
 * Answers the request for one prepared practice with the slide set, scene and planned time it was
 * created with. The practice comes from the database and the slides from the content, so both have
 * to be found.
 */
#include "service/api_support.h"
#include "service/routes.h"
#include "service/slide_sets.h"

namespace rehearse::service {
namespace {

void practiceRecord(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  if (!user || !requireFields(form, {"recordid"}, res)) return;
  auto id = requireInteger(form, "recordid", res);
  if (!id) return;
  // The lookup includes the user, so another user's practice gives the same 404 as a missing one.
  auto practice = ctx.practices.findOwn(*id, user->id);
  auto urls = ctx.urlsFor(req);
  // Slide sets are loaded only once the practice is known. A practice whose set is no longer in
  // the content is answered with 404 too.
  auto set = practice ? findSlideSet(loadSlideSets(ctx.content, urls, langFrom(form.value("lang"))),
                                     practice->slideSet)
                      : std::nullopt;
  if (!practice || !set) {
    replyStatus(res, 404, "practice record not found");
    return;
  }
  nlohmann::json gallery = {
      {"ID", practice->id},       {"numberOfPages", set->numberOfPages},
      {"path", set->path},        {"extension", set->extension},
      {"scene", practice->scene}, {"esttime", std::to_string(practice->esttime)}};
  replyJson(res, 200,
            {{"status_message", kOk},
             {"resourcesBaseURL", urls.media()},
             {"galleries", nlohmann::json::array({gallery})}});
}

}  // namespace

void addPracticeApi(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/service/api/get_speak_vr_practice_record.php", bound(ctx, practiceRecord));
}

}  // namespace rehearse::service
