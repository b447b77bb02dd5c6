/*
 * Takes in recordings from the app and lets their owners list, delete and share them. Both upload
 * handlers go through acceptUpload, fill in a Recording for their category and leave the saving to
 * storeRecording. The other handlers check the user, then the required fields, then the number,
 * and stop at the first failure, whose answer the helper has already written to res. Calls on
 * stored records pass the user's id along, so the record id alone is not enough.
 */
#include "service/api_support.h"
#include "service/recording_files.h"
#include "service/routes.h"

#include <variant>

namespace rehearse::service {
namespace {

// The user, the form and the received file of an upload, or nothing with the refusal
// already answered (the temporary file is gone with the upload then).
struct AcceptedUpload {
  User user;
  FormFields form;
  ReceivedUpload upload;
};

std::optional<AcceptedUpload> acceptUpload(ServiceContext& ctx, const httplib::Request& req,
                                           httplib::Response& res,
                                           const httplib::ContentReader& reader) {
  // The identity arrives as form fields in the same body as the audio, so the body has to be
  // received before the user can be checked.
  auto received =
      receiveUpload(req, res, reader, {"audio", ctx.incomingDir, ctx.config.uploadLimit});
  if (auto* error = std::get_if<UploadError>(&received)) {
    replyStatus(res, error->status, error->message);
    return std::nullopt;
  }
  auto& upload = std::get<ReceivedUpload>(received);
  FormFields form(upload.fields);
  auto user = requireUser(ctx, form, res);
  if (!user) return std::nullopt;
  // The upload moves into the result, so the temporary file lasts until the handler that asked for
  // it returns.
  return AcceptedUpload{*user, std::move(form), std::move(upload)};
}

// An empty id means that storeRecording could not move the file into place. The id is sent as a
// string, as in the list of saved records.
void answerStored(httplib::Response& res, std::optional<std::int64_t> id) {
  if (!id) {
    replyStatus(res, 500, "the upload cannot be stored now");
    return;
  }
  replyJson(res, 200, {{"status_message", kOk}, {"id", std::to_string(*id)}});
}

void uploadAudio(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& reader) {
  auto accepted = acceptUpload(ctx, req, res, reader);
  if (!accepted || !requireFields(accepted->form, {"module", "ex"}, res)) return;
  auto module = requireInteger(accepted->form, "module", res);
  if (!module) return;
  Recording rec;
  rec.userId = accepted->user.id;
  rec.category = "interpreting";
  rec.module = *module;
  rec.ex = accepted->form.value("ex");
  rec.transcript = accepted->form.value("audiotext");
  rec.vrmode = accepted->form.value("vrmode");
  // A repeated upload with the same uploadid is recognised by storeRecording, which returns the id
  // of the first one instead of adding a second record.
  rec.uploadId = accepted->form.value("uploadid");
  answerStored(res, storeRecording(ctx, rec, accepted->upload));
}

void uploadSpeakingAudio(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) {
  auto accepted = acceptUpload(ctx, req, res, reader);
  if (!accepted || !requireFields(accepted->form, {"recordid"}, res)) return;
  auto recordid = requireInteger(accepted->form, "recordid", res);
  if (!recordid) return;
  // The practice must belong to the user before the recording is attached to it. On a refusal the
  // received file is dropped, since nothing has been stored yet.
  if (!ctx.practices.findOwn(*recordid, accepted->user.id)) {
    replyStatus(res, 404, "practice record not found");
    return;
  }
  Recording rec;
  rec.userId = accepted->user.id;
  rec.category = "publicspeaking";
  rec.practiceId = *recordid;
  rec.transcript = accepted->form.value("audiotext");
  // Set here and not read from the form as in uploadAudio: a recording of a practice always counts
  // as VR.
  rec.vrmode = "yes";
  rec.uploadId = accepted->form.value("uploadid");
  answerStored(res, storeRecording(ctx, rec, accepted->upload));
}

void savedRecords(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  if (!user || !requireFields(form, {"module", "ex"}, res)) return;
  auto module = requireInteger(form, "module", res);
  if (!module) return;
  auto urls = ctx.urlsFor(req);
  // Created as an array so that a user without recordings gets [] and not null.
  auto data = nlohmann::json::array();
  for (const auto& rec : ctx.recordings.listForExercise(user->id, *module, form.value("ex")))
    data.push_back({{"id", std::to_string(rec.id)},
                    {"savedtime", rec.saved},
                    {"audio", urls.service() + "recordings/" + rec.file}});
  replyJson(res, 200, {{"status_message", kOk}, {"data", data}});
}

void deleteSavedRecord(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  if (!user || !requireFields(form, {"recordid"}, res)) return;
  auto id = requireInteger(form, "recordid", res);
  if (!id) return;
  // Someone else's record answers exactly like a missing one.
  auto file = ctx.recordings.removeOwn(*id, user->id);
  if (!file) {
    replyStatus(res, 404, "record not found");
    return;
  }
  // The record goes first and hands back the file name, since nothing else here knows it. A file
  // that cannot be deleted does not change the answer: the record is gone by then.
  removeRecordingFile(ctx, *file);
  replyStatus(res, 200, kOk);
}

void shareToForum(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = FormFields::from(req);
  auto user = requireUser(ctx, form, res);
  if (!user || !requireFields(form, {"recordid"}, res)) return;
  auto id = requireInteger(form, "recordid", res);
  if (!id) return;
  // The category is fixed to "interpreting" here; recordings of practices are shared from the VR
  // landing page under "publicspeaking".
  if (!ctx.forum.share("interpreting", *id, user->id)) {
    replyStatus(res, 404, "record not found");
    return;
  }
  replyStatus(res, 200, kOk);
}

}  // namespace

void addRecordingApi(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/service/api/upload_audio.php", bound(ctx, uploadAudio));
  server.Post("/site/api/upload_speaking_audio.php", bound(ctx, uploadSpeakingAudio));
  server.Post("/service/api/get_saved_record.php", bound(ctx, savedRecords));
  server.Post("/service/api/delete_saved_record.php", bound(ctx, deleteSavedRecord));
  server.Post("/service/api/interpreting_share_to_forum.php", bound(ctx, shareToForum));
}

}  // namespace rehearse::service
