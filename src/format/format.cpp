#include "format/format.h"

#include "format/json/pretty_json.h"
#include "format/jsonutil/isolated_run.h"
#include "format/object/object.h"
#include "format/table/table.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/terminal/sanitize.h"

namespace zorv::format {
namespace {

constexpr std::string_view kFormatJSON = "json";
constexpr std::string_view kFormatRaw = "raw";
constexpr std::string_view kFormatText = "text";
constexpr std::string_view kFormatTable = "table";
constexpr std::string_view kFormatObject = "object";
constexpr size_t kCutoffBytes = 1000;

// `prettyJSON`: the indented JSON, or the body unchanged when it is not JSON.
std::string prettyJSON(std::string_view body) {
  auto pretty = json::AsPrettyJSON(body);
  if (pretty.ok()) return std::move(pretty).value();
  logger::Logf(localize::FormatRenderingFallback, kFormatJSON, kFormatRaw);
  return std::string(body);
}

template <typename T>
std::vector<T> labelsAndQueries(const std::vector<command::LabelAndQuery>& list) {
  std::vector<T> out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back({item.Label, item.Query});
  return out;
}

class formatter : public Formatter {
 public:
  formatter(std::vector<command::Rendering> renderings, text::ParameterReplacer replaceParameters,
            std::string_view outputFormat)
      : renderings_(std::move(renderings)),
        replaceParameters_(std::move(replaceParameters)),
        asJSON_(outputFormat == kFormatJSON) {}

  // Everything rendered comes from the server (the body and the catalogue's
  // templates and labels): it is made safe to print here, where it becomes
  // output. JSON keeps its meaning, as its strings hold no raw controls.
  std::string Format(std::string_view body) const override {
    return terminal::SanitizeText(render(body));
  }

  bool HasRawRendering() const override {
    for (const auto& r : renderings_) {
      if (r.Format == kFormatRaw) return true;
    }
    return false;
  }

 private:
  std::string render(std::string_view body) const {
    if (asJSON_) return prettyJSON(body);
    // The queries of all renderings of the answer share one budget of time,
    // however many there are; once it is spent the rest show "<null>".
    const jsonutil::RenderingBudget budget;
    std::string out;
    for (size_t i = 0; i < renderings_.size(); ++i) {
      auto text = renderItem(renderings_[i], body);
      if (!text.ok()) {
        logger::Logf(localize::FormatRenderingFallback, renderings_[i].Format, kFormatJSON);
        return prettyJSON(body);
      }
      if (i > 0) out += "\n\n";
      out += *text;
    }
    return out;
  }

  usererr::Result<std::string> renderItem(const command::Rendering& r,
                                          std::string_view body) const {
    if (r.Format == kFormatText) return text::ReplacePlaceholders(r.Text, replaceParameters_, body);
    if (r.Format == kFormatTable) {
      return table::WriteOutputAsTable(body, r.Rows, labelsAndQueries<table::Column>(r.Columns));
    }
    if (r.Format == kFormatObject) {
      return object::WriteOutputAsObject(body, labelsAndQueries<object::Property>(r.Properties),
                                         r.HideNullValues);
    }
    return std::string(body);
  }

  std::vector<command::Rendering> renderings_;
  text::ParameterReplacer replaceParameters_;
  bool asJSON_;
};

}  // namespace

std::unique_ptr<Formatter> NewFormatterForRenderings(std::vector<command::Rendering> renderings,
                                                     text::ParameterReplacer replaceParameters,
                                                     std::string_view outputFormat) {
  return std::make_unique<formatter>(std::move(renderings), std::move(replaceParameters),
                                     outputFormat);
}

std::unique_ptr<Formatter> NewFormatter(const command::ResponseMappingEntry& responseMapping,
                                        const command::ParameterValueAccessor& parameterValues,
                                        std::string_view outputFormat) {
  return NewFormatterForRenderings(
      responseMapping.Renderings,
      [parameterValues](std::string_view text) {
        return command::ReplacePlaceholdersWithParamValues(text, parameterValues);
      },
      outputFormat);
}

std::string CutoffAndAddHint(std::string_view body) {
  if (body.size() <= kCutoffBytes) return terminal::SanitizeText(body);
  return terminal::SanitizeText(localize::Sprintf(
      localize::FormatCutoffHint, body.substr(0, kCutoffBytes), body.size() - kCutoffBytes));
}

}  // namespace zorv::format
