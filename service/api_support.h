/*
 * Gives the route handlers their common steps. bound ties a plain function to the service context
 * in the form httplib expects. The require functions check the caller and the form; on failure
 * they write the refusal to the response, so the handler must return without replying again.
 */
#pragma once

#include "service/form_fields.h"
#include "service/json_reply.h"
#include "service/service_context.h"

#include <httplib.h>

#include <initializer_list>
#include <optional>

namespace rehearse::service {

using RouteFn = void (*)(ServiceContext&, const httplib::Request&, httplib::Response&);
using UploadRouteFn = void (*)(ServiceContext&, const httplib::Request&, httplib::Response&,
                               const httplib::ContentReader&);

// The lambda keeps a reference to the context, which must outlive the server. The function's type
// selects between this overload and the upload one.
inline httplib::Server::Handler bound(ServiceContext& ctx, RouteFn fn) {
  return [&ctx, fn](const httplib::Request& req, httplib::Response& res) { fn(ctx, req, res); };
}

// For handlers that read the request body themselves through the content reader.
inline httplib::Server::HandlerWithContentReader bound(ServiceContext& ctx, UploadRouteFn fn) {
  return [&ctx, fn](const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) { fn(ctx, req, res, reader); };
}

inline constexpr const char* kSignInRefused = "Your sign-in has expired. Please sign in again.";

// The caller, when deviceid, token and userid belong together; otherwise the refusal is
// already written to `res`.
inline std::optional<User> requireUser(ServiceContext& ctx, const FormFields& form,
                                       httplib::Response& res) {
  auto user = ctx.accounts.authenticate(form.credentials());
  if (!user) replyStatus(res, 401, kSignInRefused);
  return user;
}

// The reply names one field, the one firstMissing reports, even if several are missing.
inline bool requireFields(const FormFields& form, std::initializer_list<const char*> names,
                          httplib::Response& res) {
  if (auto missing = form.firstMissing(names)) {
    replyStatus(res, 400, "missing field: " + *missing);
    return false;
  }
  return true;
}

// Test the optional itself and not the number, since 0 is a value too.
inline std::optional<std::int64_t> requireInteger(const FormFields& form, const char* name,
                                                  httplib::Response& res) {
  auto value = form.integer(name);
  if (!value) replyStatus(res, 400, std::string("field ") + name + " must be a whole number");
  return value;
}

}  // namespace rehearse::service
