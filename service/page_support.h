#pragma once

#include "service/api_support.h"
#include "service/html.h"

#include <string>

namespace rehearse::service {

// Pages get the caller's identity in their query (lang, deviceid, token, userid). Links and
// forms that lead to further pages of this service carry it on.
std::string identityQuery(const FormFields& form, Lang lang);
std::string identityInputs(const FormFields& form, Lang lang);

std::string anchor(const std::string& href, std::string_view label);
void replyPage(httplib::Response& res, int status, const std::string& html);

// The signed-in user, or a page that says the sign-in has expired and offers sign-out.
std::optional<User> requirePageUser(ServiceContext& ctx, const FormFields& form, Lang lang,
                                    httplib::Response& res);

// "open" + "://" for HTTP, "opens" + "://" for HTTPS (and likewise "pop", "download"): the
// app turns the command's rest back into an address with that scheme.
std::string command(const BaseUrls& urls, std::string_view plainScheme, const std::string& rest);

}  // namespace rehearse::service
