#include "http_util.h"
#include "service.h"

namespace zorv::sandbox {

namespace {

std::string page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         HtmlEscape(title) +
         "</title>\n<style>\n"
         "body{font-family:system-ui,sans-serif;background:#f4f6f8;margin:0}\n"
         "main{max-width:26rem;margin:4rem auto;background:#fff;padding:2rem;"
         "border-radius:8px;box-shadow:0 1px 4px rgba(0,0,0,.15)}\n"
         "label{display:block;margin-top:1rem}input{width:100%;padding:.4rem;"
         "box-sizing:border-box}\n"
         "button{margin-top:1.5rem;margin-right:.5rem;padding:.5rem 1.2rem}\n"
         ".problem{color:#b00020}.hint{color:#555;font-size:.9rem}\n"
         "</style>\n</head>\n<body>\n<main>\n<h1>" +
         HtmlEscape(title) + "</h1>\n" + content + "</main>\n</body>\n</html>\n";
}

}  // namespace

std::string SignInPage(const std::string& formAction, const std::string& identityProvider,
                       const std::string& problem) {
  std::string content;
  content += "<p>Sign in to continue with zorv";
  if (!identityProvider.empty()) {
    content += " through the identity provider <b>" + HtmlEscape(identityProvider) + "</b>";
  }
  content += ".</p>\n";
  if (!problem.empty()) content += "<p class=\"problem\">" + HtmlEscape(problem) + "</p>\n";
  content += "<form method=\"post\" action=\"" + HtmlEscape(formAction) +
             "\">\n"
             "<label for=\"user\">User name or e-mail</label>\n"
             "<input id=\"user\" name=\"user\" autocomplete=\"username\" autofocus>\n"
             "<label for=\"password\">Password</label>\n"
             "<input id=\"password\" name=\"password\" type=\"password\" "
             "autocomplete=\"current-password\">\n"
             "<button type=\"submit\" name=\"action\" value=\"signin\">Sign in</button>\n"
             "<button type=\"submit\" name=\"action\" value=\"cancel\">Cancel</button>\n"
             "</form>\n"
             "<p class=\"hint\">This is the sign-in page of the zorv sandbox.</p>\n";
  return page("Sign in", content);
}

std::string MessagePage(const std::string& title, const std::string& text) {
  return page(title, "<p>" + HtmlEscape(text) + "</p>\n");
}

std::string FeedbackPage(const std::string& version) {
  return page("Feedback",
              "<p>Thank you for trying zorv (client version segment " + HtmlEscape(version) +
                  ").</p>\n"
                  "<p>Tell us what works and what does not: the sandbox has no survey of its "
                  "own, so please write to the team that gave you this client.</p>\n");
}

}  // namespace zorv::sandbox
