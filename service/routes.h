#pragma once

namespace httplib {
class Server;
}

namespace rehearse::service {

struct ServiceContext;

void addAccountApi(httplib::Server& server, ServiceContext& ctx);  // sign-in, profile, activity log
void addRecordingApi(httplib::Server& server,
                     ServiceContext& ctx);  // uploads, saved records, forum share
void addPracticeApi(httplib::Server& server, ServiceContext& ctx);     // VR practice record
void addDocumentRoutes(httplib::Server& server, ServiceContext& ctx);  // catalogues and link tables
void addAccountPages(httplib::Server& server, ServiceContext& ctx);
void addUserPages(httplib::Server& server,
                  ServiceContext& ctx);  // menu, news, forums, voice analysis
void addCoursePages(httplib::Server& server,
                    ServiceContext& ctx);  // catalogue pages, no-content, questionnaires
void addPracticePages(httplib::Server& server, ServiceContext& ctx);  // VR practice landing
void addLegacyRoutes(httplib::Server& server, ServiceContext& ctx);
void addMediaRoutes(httplib::Server& server, ServiceContext& ctx);
void addPageStyle(httplib::Server& server, ServiceContext& ctx);  // the pages' stylesheet

}  // namespace rehearse::service
