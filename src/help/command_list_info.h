#pragma once

#include <map>
#include <string>
#include <vector>

#include "command/command.h"
#include "command/metadata.h"

namespace zorv::help {

// One client command as the lists show it.
struct clientCommandInfo {
  std::string Name;  // the action, or "ACTION OBJECTTYPE"
  std::string ObjectType;
  std::string Summary;
  int Index = 0;
};

// One visible server command of an object type.
struct commandInfo {
  std::string Action;
  command::CompatibilityKind Compatibility = command::CompatibilityKind::Unrestricted;
  std::string Summary;
  int Index = 0;
  bool Experimental = false;
};

// One object type of a group with its visible commands in Index order.
struct groupInfo {
  std::string Name;
  std::string Summary;
  std::string ObjectType;
  std::vector<commandInfo> Commands;
};

// An action and the Index it is ordered by.
struct actionInfo {
  std::string Name;
  int Index = 0;
};

// What the general help, the command list and the overview pages show:
// the client commands, every object type with visible commands (by group
// name, then object type name), the distinct actions wrapped into lines, the
// global options and whether marked commands are listed. Only the summaries
// read with the catalogue are used; no definition is decoded. Names and
// summaries from the catalogue are already made safe for the terminal.
struct commandListInfo {
  std::vector<clientCommandInfo> ClientCommands;
  std::vector<groupInfo> GroupInfos;
  std::vector<std::string> ActionLines;
  std::map<std::string, std::string> Options;
  bool HasCompatibleCommands = false;
  bool HasNotSupportedCommands = false;
};

commandListInfo buildCommandListInfo(const command::Metadata& metadata);

// A server command is listed unless it is hidden or discontinued.
bool IsVisible(const command::Command& command);

// The actions once each, by their lowest Index (ties in the order given),
// joined with ", " into lines: a line is closed, with a trailing ",", by the
// name that makes it longer than 69 characters; the last line has no comma.
std::vector<std::string> BuildActionLines(const std::vector<actionInfo>& actions);

// The qualified type: group, "/" and object type, or the object type alone
// for the empty group name.
std::string QualifiedTypeOf(const std::string& group, const std::string& objectType);

}  // namespace zorv::help
