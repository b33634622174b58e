#include "command/clientregistry/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zorv::clientcommands {
namespace {

struct Filed {
  int index;
  std::string action;
  std::string objectType;
};

const std::vector<Filed> kRegistryOrder = {
    {0, "help", ""},
    {1, "feedback", ""},
    {2, "login", ""},
    {3, "logout", ""},
    {4, "target", ""},
    {5, "enable", "autocomplete"},
    {6, "disable", "autocomplete"},
    {7, "list", "config"},
    {8, "set", "config"},
    {9, "reset", "config"},
    {10, "version", ""},
};

TEST(ClientRegistry, FilesElevenCommandsUnderTheirObjectTypesWithTheirIndex) {
  const ClientMetadata registry = GetClientCommands();
  ASSERT_EQ(registry.Groups.size(), 1u);
  ASSERT_TRUE(registry.Groups.count(""));

  std::set<std::string> objectTypes;
  size_t commands = 0;
  for (const auto& [name, objectType] : registry.GetObjectTypes()) {
    objectTypes.insert(name);
    commands += objectType.Commands.size();
    EXPECT_TRUE(objectType.Aliases.empty()) << name;
  }
  EXPECT_EQ(objectTypes, (std::set<std::string>{"", "autocomplete", "config"}));
  EXPECT_EQ(commands, kRegistryOrder.size());

  for (const Filed& filed : kRegistryOrder) {
    SCOPED_TRACE(filed.action + " " + filed.objectType);
    const command::Definition* definition =
        registry.findClientCommand(filed.action, filed.objectType);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Index, filed.index);
    EXPECT_FALSE(definition->Help.Summary.empty());
    EXPECT_TRUE(definition->ResponseMappings.empty());
    EXPECT_TRUE(definition->ValueConstraints.empty());
    EXPECT_EQ(definition->Compatibility, command::Compatibility{});
    EXPECT_TRUE(definition->WaitConfiguration.Command.empty());
  }
}

TEST(ClientRegistry, FindsCommandsOnlyUnderTheirOwnObjectType) {
  const ClientMetadata registry = GetClientCommands();
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"list", "", false},        {"list", "config", true},    {"login", "", true},
      {"login", "config", false}, {"enable", "", false},       {"enable", "autocomplete", true},
      {"config", "list", false},  {"reset", "config", true},   {"Version", "", false},
      {"help", "", true},         {"list", "accounts", false},
  };
  for (const auto& [action, objectType, found] : cases) {
    EXPECT_EQ(registry.findClientCommand(action, objectType) != nullptr, found)
        << action << " " << objectType;
  }
  EXPECT_EQ(registry.listCommands("nothing"), nullptr);
  ASSERT_NE(registry.listCommands("config"), nullptr);
  EXPECT_EQ(registry.listCommands("config")->size(), 3u);
}

TEST(ClientRegistry, BuildsAFreshRegistryOnEveryCall) {
  ClientMetadata first = GetClientCommands();
  first.Groups[""].ObjectTypes["config"].Commands.erase("list");
  EXPECT_NE(GetClientCommands().findClientCommand("list", "config"), nullptr);
}

// Lists (help, completion) read the summaries without decoding; a lookup
// decodes the one definition it finds, and the summary agrees with it.
TEST(ClientRegistry, DecodesADefinitionOnlyWhenItIsLookedUp) {
  const ClientMetadata registry = GetClientCommands();
  for (const auto& [objectName, objectType] : registry.GetObjectTypes()) {
    for (const auto& [action, command] : objectType.Commands) {
      EXPECT_TRUE(command.DocumentText().has_value()) << action << " " << objectName;
    }
  }
  ASSERT_NE(registry.findClientCommand("list", "config"), nullptr);
  const auto& config = *registry.listCommands("config");
  EXPECT_FALSE(config.at("list").DocumentText().has_value());
  EXPECT_TRUE(config.at("set").DocumentText().has_value());

  for (const Filed& filed : kRegistryOrder) {
    SCOPED_TRACE(filed.action + " " + filed.objectType);
    const command::Command& command = registry.listCommands(filed.objectType)->at(filed.action);
    const int index = command.Index();
    const std::string summary = command.Summary();
    const bool hidden = command.Hidden();
    const bool experimental = command.Experimental();
    const std::string mode = command.CompatibilityMode();
    auto definition = command.Get();
    ASSERT_TRUE(definition.ok());
    EXPECT_EQ(index, filed.index);
    EXPECT_EQ(index, (*definition)->Index);
    EXPECT_EQ(summary, (*definition)->Help.Summary);
    EXPECT_EQ(hidden, (*definition)->Help.Hidden);
    EXPECT_EQ(experimental, (*definition)->Help.Experimental);
    EXPECT_EQ(mode, (*definition)->Compatibility.Mode);
  }
}

// What the command line of each client command accepts.
struct ParameterShape {
  std::string command;  // action and object type
  std::string name;
  std::vector<std::string> keys;
  std::string optionality;
  std::string type;
  std::optional<std::string> keyOnlyValue;
  std::string contextValue;
  std::string argumentMode;
  std::string valueSymbol;
  int index;
  bool positional;
};

const command::Definition* definitionOf(const ClientMetadata& registry,
                                        const std::string& command) {
  const size_t space = command.find(' ');
  if (space == std::string::npos) return registry.findClientCommand(command, "");
  return registry.findClientCommand(command.substr(0, space), command.substr(space + 1));
}

TEST(ClientRegistry, ParametersHaveTheirKeysTypesAndValueSymbols) {
  const std::string c = "constrained";
  const std::string o = "optional";
  const std::string m = "mandatory";
  const std::string s = "string";
  const std::string b = "boolean";
  const std::string d = "direct";
  const std::optional<std::string> none;
  const std::optional<std::string> t = "true";
  const std::vector<ParameterShape> shapes = {
      {"login", "url", {"--url"}, o, s, none, "", d, "URL", 0, false},
      {"login", "subdomain", {"--subdomain"}, c, s, none, "", d, "GLOBALACCOUNT", 1, false},
      {"login", "idp", {"--idp"}, c, s, none, "", d, "ORIGIN", 2, false},
      {"login", "user", {"--user"}, c, s, none, "", d, "USER", 3, false},
      {"login", "password", {"--password"}, c, s, none, "", d, "PASSWORD", 4, false},
      {"login", "sso", {"--sso"}, c, s, "browser", "{setting.login.sso}", d, "[SSO]", 5, false},
      {"login", "jwt", {"--jwt"}, c, s, none, "", "filePreferred", "JWT", 6, false},
      {"login", "passwordStdin", {"--password-stdin"}, o, b, t, "", d, "", 7, false},
      {"target",
       "hierarchy",
       {"--hierarchy", "-h"},
       c,
       b,
       t,
       "{setting.target.hierarchy}",
       d,
       "[BOOL]",
       0,
       false},
      {"target",
       "globalAccount",
       {"--global-account", "-ga"},
       c,
       "globalAccount",
       none,
       "{globalAccount}",
       d,
       "[SUBDOMAIN]",
       1,
       false},
      {"target",
       "directory",
       {"--directory", "-dir"},
       c,
       "directory",
       none,
       "{directory}",
       d,
       "ID",
       2,
       false},
      {"target",
       "subaccount",
       {"--subaccount", "-sa"},
       c,
       "subaccount",
       none,
       "{subaccount}",
       d,
       "ID",
       3,
       false},
      {"target", "favorites", {"--set-favorites", "-sf"}, c, b, t, "", d, "[BOOL]", 4, false},
      {"enable autocomplete", "shell", {"--", "-"}, m, s, none, "", d, "SHELL", 0, true},
      {"disable autocomplete", "shell", {"--", "-"}, m, s, none, "", d, "SHELL", 0, true},
      {"set config", "format", {"--format"}, c, s, none, "", d, "FORMAT", 0, false},
      {"set config", "verbose", {"--verbose"}, c, b, none, "", d, "BOOL", 1, false},
      {"set config", "loginsso", {"--login.sso"}, c, s, none, "", d, "MODE", 2, false},
      {"set config",
       "loginsecurestore",
       {"--login.securestore"},
       c,
       b,
       none,
       "",
       d,
       "BOOL",
       3,
       false},
      {"set config",
       "loginshowglobalaccounts",
       {"--login.showglobalaccounts"},
       c,
       b,
       none,
       "",
       d,
       "BOOL",
       4,
       false},
      {"set config",
       "targethierarchy",
       {"--target.hierarchy"},
       c,
       b,
       none,
       "",
       d,
       "BOOL",
       5,
       false},
      {"set config", "theme", {"--theme"}, c, s, none, "", d, "THEME", 6, false},
      {"set config",
       "experimentalCommands",
       {"--commands.experimental"},
       c,
       b,
       none,
       "",
       d,
       "BOOL",
       7,
       false},
      {"reset config", "format", {"--format"}, c, b, t, "", d, "", 0, false},
      {"reset config", "verbose", {"--verbose"}, c, b, t, "", d, "", 1, false},
      {"reset config", "loginsso", {"--login.sso"}, c, b, t, "", d, "", 2, false},
      {"reset config", "loginsecurestore", {"--login.securestore"}, o, b, t, "", d, "", 3, false},
      {"reset config",
       "loginshowglobalaccounts",
       {"--login.showglobalaccounts"},
       o,
       b,
       t,
       "",
       d,
       "",
       4,
       false},
      {"reset config", "targethierarchy", {"--target.hierarchy"}, o, b, t, "", d, "", 5, false},
      {"reset config", "theme", {"--theme"}, o, b, t, "", d, "", 6, false},
      {"reset config",
       "experimentalCommands",
       {"--commands.experimental"},
       o,
       b,
       t,
       "",
       d,
       "",
       7,
       false},
      {"reset config", "all", {"--all"}, o, b, t, "", d, "", 8, false},
  };
  const ClientMetadata registry = GetClientCommands();
  std::map<std::string, size_t> counted;
  for (const ParameterShape& shape : shapes) {
    SCOPED_TRACE(shape.command + " " + shape.name);
    const command::Definition* definition = definitionOf(registry, shape.command);
    ASSERT_NE(definition, nullptr);
    ++counted[shape.command];
    auto parameter = definition->Parameters.find(shape.name);
    ASSERT_NE(parameter, definition->Parameters.end());
    const command::Parameter& p = parameter->second;
    EXPECT_EQ(p.Keys, shape.keys);
    EXPECT_EQ(p.Optionality, shape.optionality);
    EXPECT_EQ(p.Type, shape.type);
    EXPECT_EQ(p.KeyOnlyValue, shape.keyOnlyValue);
    EXPECT_EQ(p.ContextValue, shape.contextValue);
    EXPECT_EQ(p.ArgumentMode, shape.argumentMode);
    EXPECT_EQ(p.Help.ValueSymbol, shape.valueSymbol);
    EXPECT_EQ(p.Index, shape.index);
    EXPECT_EQ(p.Positional, shape.positional);
    EXPECT_FALSE(p.DefaultValue.has_value());
    EXPECT_FALSE(p.Prompt.has_value());
    EXPECT_FALSE(p.Help.Hidden);
    EXPECT_FALSE(p.Help.Description.empty());
  }
  // No command has parameters beyond those above.
  for (const Filed& filed : kRegistryOrder) {
    const std::string command =
        filed.objectType.empty() ? filed.action : filed.action + " " + filed.objectType;
    EXPECT_EQ(definitionOf(registry, command)->Parameters.size(), counted[command]) << command;
  }
}

TEST(ClientRegistry, ConstraintsCarryTheirMessagesAndPrioritiesTheirOrder) {
  const ClientMetadata registry = GetClientCommands();
  const std::map<std::string, std::vector<std::string>> messages = {
      {"login",
       {"Invalid command. Either run 'zorv login' with '{&user}' and '{&password}', or with "
        "'{&sso}' or '{&sso} manual', or with '{&jwt}' and '{&idp}'.",
        "Invalid command. When using '{&jwt}', do not specify any of '{&user}', '{&password}', or "
        "'{&sso}'.",
        "Invalid command. Give the password either with '{&password}' or through standard input "
        "with '{&passwordStdin}', not both.",
        "Invalid command. '{&idp}' is required when using '{&jwt}'."}},
      {"target",
       {"Invalid command. Either run 'zorv target' without parameters, or provide one of the "
        "following: '{&subaccount}', '{&directory}', '{&globalAccount}', '{&hierarchy}', or "
        "{&favorites}."}},
      {"enable autocomplete",
       {"To enable autocomplete, specify '{&shell}' (one of bash, fish, powershell, pwsh, zsh).",
        "Autocomplete is available only for these shells: bash, fish, powershell, pwsh, zsh."}},
      {"disable autocomplete",
       {"To disable autocomplete, specify '{&shell}' (one of bash, fish, powershell, pwsh, zsh).",
        "Autocomplete is available only for these shells: bash, fish, powershell, pwsh, zsh."}},
      {"set config", {"Invalid command. Provide at least one parameter."}},
      {"reset config", {"Invalid command. Provide either individual settings or '{&all}'."}},
  };
  const std::map<std::string, std::vector<std::string>> priorities = {
      {"login", {"user", "password", "passwordStdin", "sso"}},
      {"target", {"hierarchy", "subaccount", "directory", "globalAccount", "favorites"}},
  };
  for (const Filed& filed : kRegistryOrder) {
    const std::string command =
        filed.objectType.empty() ? filed.action : filed.action + " " + filed.objectType;
    SCOPED_TRACE(command);
    const command::Definition* definition = definitionOf(registry, command);
    std::vector<std::string> texts;
    for (const auto& constraint : definition->OptionalityConstraints) {
      EXPECT_FALSE(constraint.Condition.Empty());
      texts.push_back(constraint.IfViolatedPrint);
    }
    EXPECT_EQ(texts, messages.count(command) ? messages.at(command) : std::vector<std::string>{});
    EXPECT_EQ(definition->ParameterPriorities,
              priorities.count(command) ? priorities.at(command) : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zorv::clientcommands
