#include "storage/configuration/file_format.h"

#include "storage/configuration/decode.h"
#include "support/json/json.h"
#include "support/localize/localize.h"

namespace zorv::configuration {
namespace {

constexpr json::WriteOptions kFileOptions{.indent = 4, .htmlEscape = true};

void writeStrings(json::Writer& w, const OptionalList<std::string>& list) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const std::string& s : *list) w.String(s);
  w.EndArray();
}

template <typename T, typename F>
void writeList(json::Writer& w, const OptionalList<T>& list, F writeItem) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const T& item : *list) writeItem(w, item);
  w.EndArray();
}

void writeTargetItem(json::Writer& w, const TargetHierarchyItem& item) {
  w.BeginObject();
  w.Key("Type").String(item.Type);
  w.Key("Subdomain").String(item.Subdomain);
  w.Key("ID").String(item.ID);
  w.Key("DisplayName").String(item.DisplayName);
  w.Key("DirectoryFeatures");
  writeStrings(w, item.DirectoryFeatures);
  w.EndObject();
}

void writeFavorites(json::Writer& w, const Favorites& favorites) {
  w.BeginObject();
  w.Key("ServerURL").String(favorites.ServerURL);
  w.Key("SelectedGUIDs");
  writeStrings(w, favorites.SelectedGUIDs);
  w.EndObject();
}

void writeAutocomplete(json::Writer& w, const Autocomplete& entry) {
  w.BeginObject();
  w.Key("ShellType").String(entry.ShellType);
  w.Key("RcFilePath").String(entry.RcFilePath);
  w.EndObject();
}

usererr::MaybeError decodeTargetItem(const json::Value& v, const std::string& field,
                                     TargetHierarchyItem& item) {
  using decode::Member;
  if (usererr::MaybeError e = decode::ObjectOrNull(v, field)) return e;
  if (v.IsNull()) return std::nullopt;
  usererr::MaybeError e = decode::String(Member(v, "Type"), field + ".Type", item.Type);
  if (!e) e = decode::String(Member(v, "Subdomain"), field + ".Subdomain", item.Subdomain);
  if (!e) e = decode::String(Member(v, "ID"), field + ".ID", item.ID);
  if (!e) e = decode::String(Member(v, "DisplayName"), field + ".DisplayName", item.DisplayName);
  if (!e) {
    e = decode::StringList(Member(v, "DirectoryFeatures"), field + ".DirectoryFeatures",
                           item.DirectoryFeatures);
  }
  return e;
}

usererr::MaybeError decodeFavorites(const json::Value& v, const std::string& field,
                                    Favorites& favorites) {
  using decode::Member;
  if (usererr::MaybeError e = decode::ObjectOrNull(v, field)) return e;
  if (v.IsNull()) return std::nullopt;
  usererr::MaybeError e =
      decode::String(Member(v, "ServerURL"), field + ".ServerURL", favorites.ServerURL);
  if (!e) {
    e = decode::StringList(Member(v, "SelectedGUIDs"), field + ".SelectedGUIDs",
                           favorites.SelectedGUIDs);
  }
  return e;
}

usererr::MaybeError decodeAutocomplete(const json::Value& v, const std::string& field,
                                       Autocomplete& entry) {
  using decode::Member;
  if (usererr::MaybeError e = decode::ObjectOrNull(v, field)) return e;
  if (v.IsNull()) return std::nullopt;
  usererr::MaybeError e =
      decode::String(Member(v, "ShellType"), field + ".ShellType", entry.ShellType);
  if (!e) e = decode::String(Member(v, "RcFilePath"), field + ".RcFilePath", entry.RcFilePath);
  return e;
}

usererr::MaybeError decodeAuthentication(const json::Value* v, Authentication& auth) {
  using decode::Member;
  if (v == nullptr) return std::nullopt;
  if (usererr::MaybeError e = decode::ObjectOrNull(*v, "Authentication")) return e;
  if (v->IsNull()) return std::nullopt;
  usererr::MaybeError e = decode::String(Member(*v, "Mail"), "Authentication.Mail", auth.Mail);
  if (!e) e = decode::String(Member(*v, "Issuer"), "Authentication.Issuer", auth.Issuer);
  return e;
}

}  // namespace

std::string EncodeConfiguration(const ConfigurationFile& file) {
  json::Writer w(kFileOptions);
  w.BeginObject();
  w.Key("ServerURL").String(file.SERVERURL);
  w.Key("UserName").String(file.USERNAME);
  w.Key("CustomIdp").String(file.CUSTOMIDP);
  w.Key("Version").String(file.VERSION);
  w.Key("TargetHierarchy");
  writeList(w, file.TARGETHIERARCHY, writeTargetItem);
  w.Key("Favorites");
  writeList(w, file.FAVORITES, writeFavorites);
  w.Key("Authentication").BeginObject();
  w.Key("Mail").String(file.AUTHENTICATION.Mail);
  w.Key("Issuer").String(file.AUTHENTICATION.Issuer);
  w.EndObject();
  w.Key("TrustedURLs");
  writeStrings(w, file.TRUSTEDURLS);
  w.Key("Autocomplete");
  writeList(w, file.AUTOCOMPLETESHELLS, writeAutocomplete);
  w.Key("Settings");
  if (file.SETTINGS) {
    w.BeginObject();
    for (const auto& [key, value] : *file.SETTINGS) w.Key(key).String(value);
    w.EndObject();
  } else {
    w.Null();
  }
  w.EndObject();
  return w.str();
}

usererr::MaybeError DecodeConfiguration(std::string_view text, ConfigurationFile& file) {
  usererr::Result<json::Value> parsed = json::Parse(text);
  if (!parsed) return parsed.error();
  const json::Value& v = *parsed;
  if (usererr::MaybeError e = decode::ObjectOrNull(v, "")) return e;
  if (v.IsNull()) return std::nullopt;

  using decode::Member;
  ConfigurationFile decoded = file;
  usererr::MaybeError e = decode::String(Member(v, "ServerURL"), "ServerURL", decoded.SERVERURL);
  if (!e) e = decode::String(Member(v, "UserName"), "UserName", decoded.USERNAME);
  if (!e) e = decode::String(Member(v, "CustomIdp"), "CustomIdp", decoded.CUSTOMIDP);
  if (!e) e = decode::String(Member(v, "Version"), "Version", decoded.VERSION);
  if (!e) {
    e = decode::List(Member(v, "TargetHierarchy"), "TargetHierarchy", decoded.TARGETHIERARCHY,
                     decodeTargetItem);
  }
  if (!e) e = decode::List(Member(v, "Favorites"), "Favorites", decoded.FAVORITES, decodeFavorites);
  if (!e) e = decodeAuthentication(Member(v, "Authentication"), decoded.AUTHENTICATION);
  if (!e) e = decode::StringList(Member(v, "TrustedURLs"), "TrustedURLs", decoded.TRUSTEDURLS);
  if (!e) {
    e = decode::List(Member(v, "Autocomplete"), "Autocomplete", decoded.AUTOCOMPLETESHELLS,
                     decodeAutocomplete);
  }
  if (!e) e = decode::StringMap(Member(v, "Settings"), "Settings", decoded.SETTINGS);
  if (e) return e;
  file = std::move(decoded);
  return std::nullopt;
}

usererr::Error UndecodableConfiguration(std::string_view path, const usererr::Error& cause) {
  return usererr::NewErrorBuilder()
      .OutputLinef(localize::ConfigErrorLoadConfigCannotUnmarshal, path)
      .Cause(cause)
      .Error();
}

}  // namespace zorv::configuration
