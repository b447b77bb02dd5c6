/*
 * Serves a fixed table of JSON documents, one GET route per entry. Each request asks the content
 * store for the document again, with URLs made for that request, and gets 404 if there is none.
 * The reply is JSON even where the address ends in .php.
 */
#include "service/api_support.h"
#include "service/routes.h"

#include <utility>

namespace rehearse::service {
namespace {

// Address under the service base → file in the content folder.
const std::pair<const char*, const char*> kDocuments[] = {
    {"/service/interpreting_new.json", "interpreting_new.json"},
    {"/service/interpreting_questionnaire.php", "interpreting_questionnaire.json"},
    {"/service/interpreting_survey.php", "interpreting_survey.json"},
    {"/service/speaking.json", "speaking.json"},
    {"/service/speaking_questionnaire.php", "speaking_questionnaire.json"},
    {"/service/speaking_survey.php", "speaking_survey.json"},
    {"/legacy/practiceScene.php", "practice_scene.json"},
};

}  // namespace

void addDocumentRoutes(httplib::Server& server, ServiceContext& ctx) {
  for (const auto& [address, file] : kDocuments) {
    // The handler runs long after this loop, so it owns a copy of the name, but ctx is held by
    // reference and must outlive the server.
    server.Get(address, [&ctx, name = std::string(file)](const httplib::Request& req,
                                                         httplib::Response& res) {
      auto doc = ctx.content.document(name, ctx.urlsFor(req));
      if (!doc) {
        res.status = 404;
        return;
      }
      res.set_content(*doc, "application/json; charset=utf-8");
    });
  }
}

}  // namespace rehearse::service
