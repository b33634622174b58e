#pragma once

#include <map>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace zorv::sandbox {

// Percent-decoding; with `plusIsSpace` a "+" stands for a blank (form bodies).
std::string UrlDecode(std::string_view text, bool plusIsSpace);

// The fields of an application/x-www-form-urlencoded body.
std::map<std::string, std::string> ParseForm(std::string_view body);

// Text made safe for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

// Whether `text` matches `pattern`, in which "*" stands for any run of
// characters (also none and also "/") and every other character for itself.
bool GlobMatch(std::string_view pattern, std::string_view text);

std::string Lower(std::string_view text);

// The request target without its query ("?" and what follows).
std::string_view PathOf(std::string_view target);
// The query of a request target without the "?", or empty.
std::string_view QueryOf(std::string_view target);

// Cuts the TCP connection of the request in both directions, so that the
// client receives no answer at all. The HTTP library notices on its next
// write and closes the socket itself.
void DropConnection(const httplib::Request& request);

// Cuts every TCP connection of this process whose local port is `port`.
void DropConnectionsOnPort(int port);

}  // namespace zorv::sandbox
