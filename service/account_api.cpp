/*
 * Answers the app's sign-in, profile and activity-log posts with JSON. Each handler reads the
 * form, lets the checks write their own refusal and returns at the first one that fails, so one
 * reply is written per request. Sign-in hands out the token and user id that the other two
 * handlers need, together with the device id, to pass requireUser.
 */
#include "service/api_support.h"
#include "service/routes.h"

namespace rehearse::service {
namespace {

void signIn(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  if (form.value("email").empty() || form.value("pw").empty()) {
    replyStatus(res, 400, "Please enter your e-mail address and password.");
    return;
  }
  // Checked here because Accounts::signIn returns nothing for an empty device id, which would be
  // reported below as a wrong password.
  if (!requireFields(form, {"deviceid"}, res)) return;
  auto session = ctx.accounts.signIn(form.value("email"), form.value("pw"), form.value("deviceid"));
  if (!session) {
    replyStatus(res, 401, "The e-mail address or the password is not correct.");
    return;
  }
  replyJson(res, 200,
            {{"status_message", kOk}, {"token", session->token}, {"userid", session->userid}});
}

void profile(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  if (!user) return;
  auto urls = ctx.urlsFor(req);
  replyJson(res, 200,
            {{"status_message", kOk},
             {"username", user->name},
             {"profilepic", urls.media() + "pictures/avatar.png"},
             {"newmessage", urls.media() + "pictures/newmessage.png"}});
}

void activityLog(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  // The user is checked before the fields, so a caller who is not signed in gets 401 and not a
  // list of what is missing.
  if (!user || !requireFields(form, {"module", "category", "op"}, res)) return;
  auto module = requireInteger(form, "module", res);
  if (!module) return;
  // "ex" is passed on as an optional and is not among the required fields.
  ctx.activity.add({user->id, *module, form.get("ex"), form.value("category"), form.value("op")});
  replyStatus(res, 200, kOk);
}

}  // namespace

void addAccountApi(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/service/api/login.php", bound(ctx, signIn));
  server.Post("/service/api/profile.php", bound(ctx, profile));
  server.Post("/service/api/userlog.php", bound(ctx, activityLog));
}

}  // namespace rehearse::service
