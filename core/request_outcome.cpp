/*
 * Writes a reply's text or its error text to the info log, passing either through
 * redactCredentials first.
 */
#include "core/request_outcome.h"

#include "core/redaction.h"
#include "engine/log.h"

namespace rehearse {

void logReply(std::string_view prefix, const Reply& reply) {
  log::info(std::string(prefix) + redactCredentials(reply.text()));
}

void logFailure(const Reply& reply) { log::info(redactCredentials(reply.errorText)); }

}  // namespace rehearse
