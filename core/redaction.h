#pragma once
// Keeps credentials out of the debug log. Everything core writes to the log about a request
// passes through here: a reply text, and an HTTP client's error text (which may quote the URL,
// and page URLs carry the token in their query).
//
// Blanked: the value of a JSON member "token", "pw" or "password" (a string value becomes "",
// any other value ""), and the value of a query or form parameter token=, pw= or password=
// (up to the next "&", "#", quote or blank). Everything else is kept byte for byte, so the
// sign-in reply reads in the log exactly as it came, less the token.
#include <string>
#include <string_view>

namespace rehearse {

std::string redactCredentials(std::string_view text);

}  // namespace rehearse
