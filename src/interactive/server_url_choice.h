#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/usererr/usererr.h"

// Choosing the CLI server at an interactive login: the default server and
// the servers trusted before as numbered options, or a URL typed anew; ENTER
// keeps the configured server.
namespace zorv::interactive {

// Sorts trustedURLs in place (byte order), lists the default URL as [1] and
// the trusted URLs from [2] on (nothing when there is no trusted URL) and
// asks with serverUrl as the default answer. The URL of the chosen option, or
// the answer as typed (the caller normalises it).
usererr::Result<std::string> SelectServerUrl(std::vector<std::string>& trustedURLs,
                                             const std::string& serverUrl,
                                             const std::string& defaultURL);

// The listed lines: the title and one numbered line per option; none
// without options.
std::vector<std::string> ServerUrlOptionLines(const std::vector<std::string>& options);

// Asks until the answer is an option number or a typed URL.
usererr::Result<std::string> selectIndexOrCustomURL(const std::vector<std::string>& options,
                                                    const std::string& serverUrl);

// Asks once and judges the answer: `chosen` is the option of a number from
// 1 to the number of options or the answer itself when it is no integer;
// nullopt for any other integer. A user error of the question is returned.
struct SelectionAnswer {
  std::string answer;
  std::optional<std::string> chosen;
};
usererr::Result<SelectionAnswer> readSelectionOrCustomInput(const std::vector<std::string>& options,
                                                            const std::string& serverUrl);

// What an answer stands for (without asking): the option, the typed URL, or
// nullopt for an integer that names no option.
std::optional<std::string> JudgeServerUrlAnswer(const std::vector<std::string>& options,
                                                const std::string& answer);

}  // namespace zorv::interactive
