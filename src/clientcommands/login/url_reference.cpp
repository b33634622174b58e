#include "clientcommands/login/url_reference.h"

#include <algorithm>
#include <cctype>

namespace zorv::login {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

usererr::Error invalid(std::string text) { return usererr::Error::Technical(std::move(text)); }

// Every "%" must start an escape of two hexadecimal digits.
bool validEscapes(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

// A scheme is a letter followed by letters, digits, "+", "-" and "."; it
// ends at the first ":". No ":" before any other character: no scheme.
usererr::Result<std::pair<std::string, std::string_view>> splitScheme(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAlpha(c)) continue;
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return invalid("missing protocol scheme");
      std::string scheme(text.substr(0, i));
      std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      return std::pair{std::move(scheme), text.substr(i + 1)};
    }
    break;
  }
  return std::pair{std::string(), text};
}

// "" or ":" followed by digits.
bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  return std::all_of(port.begin() + 1, port.end(), isDigit);
}

// Characters that may stand unescaped in a host name (ASCII only; other
// bytes belong to international names).
bool hostCharacter(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  return std::string_view("-._~!$&'()*+,;=:[]<>\"%").find(c) != std::string_view::npos;
}

bool userInfoCharacter(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  return std::string_view("-._:~!$&'()*+,;=%@").find(c) != std::string_view::npos;
}

usererr::MaybeError parseHost(std::string_view hostPort, UrlReference& url) {
  std::string_view colonPort;
  if (!hostPort.empty() && hostPort[0] == '[') {
    const size_t close = hostPort.rfind(']');
    if (close == std::string_view::npos) return invalid("missing ']' in host");
    colonPort = hostPort.substr(close + 1);
    url.Host = std::string(hostPort.substr(1, close - 1));
  } else {
    const size_t colon = hostPort.rfind(':');
    colonPort = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon);
    url.Host = std::string(hostPort.substr(0, hostPort.size() - colonPort.size()));
  }
  if (!validOptionalPort(colonPort)) {
    return invalid("invalid port \"" + std::string(colonPort) + "\" after host");
  }
  if (!std::all_of(url.Host.begin(), url.Host.end(), hostCharacter) || !validEscapes(url.Host)) {
    return invalid("invalid character in host name");
  }
  url.Port = colonPort.empty() ? "" : std::string(colonPort.substr(1));
  return std::nullopt;
}

usererr::MaybeError parseAuthority(std::string_view authority, UrlReference& url) {
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    url.UserInfo = std::string(authority.substr(0, at));
    if (!std::all_of(url.UserInfo.begin(), url.UserInfo.end(), userInfoCharacter) ||
        !validEscapes(url.UserInfo)) {
      return invalid("invalid userinfo");
    }
    return parseHost(authority.substr(at + 1), url);
  }
  return parseHost(authority, url);
}

}  // namespace

usererr::Result<UrlReference> ParseURLReference(std::string_view text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return invalid("invalid control character in URL");
  }
  UrlReference url;
  std::string_view rest = text;
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.Fragment = std::string(rest.substr(hash + 1));
    if (!validEscapes(url.Fragment)) return invalid("invalid URL escape in fragment");
    rest = rest.substr(0, hash);
  }
  auto scheme = splitScheme(rest);
  if (!scheme) return scheme.error();
  url.Scheme = std::move(scheme->first);
  rest = scheme->second;
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    url.RawQuery = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (!rest.starts_with("/")) {
    if (!url.Scheme.empty()) {
      url.Opaque = std::string(rest);
      return url;
    }
    // Without a scheme a colon in the first segment would read as one.
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      return invalid("first path segment in URL cannot contain colon");
    }
  }
  if ((!url.Scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (usererr::MaybeError e = parseAuthority(rest.substr(0, slash), url)) return *e;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  url.Path = std::string(rest);
  if (!validEscapes(url.Path)) return invalid("invalid URL escape in path");
  return url;
}

}  // namespace zorv::login
