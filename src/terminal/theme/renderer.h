#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/localize/localize.h"
#include "terminal/theme/style/style.h"

namespace zorv::theme {

// The style of one element of a theme.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Styles the parts as one text.
  virtual std::string Render(const std::vector<std::string>& parts) const = 0;
  // The underlying style description (used to style table cells and borders).
  virtual style::Style style() const = 0;
};

using RendererPtr = std::shared_ptr<const Renderer>;

// Joins the parts with one space, puts the style's fixed leading string (an
// icon) and one space first, and renders the whole with the style.
class styleRenderer : public Renderer {
 public:
  explicit styleRenderer(style::Style s) : style_(std::move(s)) {}
  std::string Render(const std::vector<std::string>& parts) const override;
  style::Style style() const override { return style_; }

 private:
  style::Style style_;
};

// Joins the parts with a line break and wraps them in a tag named after the
// element: <name>text</name>. Its style description is empty.
class testRenderer : public Renderer {
 public:
  explicit testRenderer(std::string name) : name_(std::move(name)) {}
  std::string Render(const std::vector<std::string>& parts) const override;
  style::Style style() const override { return {}; }

 private:
  std::string name_;
};

// An icon glyph, carried by a style as its fixed leading string.
struct Icon {
  std::string_view glyph;
};

inline constexpr Icon kIconSuccess{"✓"};
inline constexpr Icon kIconError{"✗"};
inline constexpr Icon kIconCanceled{"✕"};
inline constexpr Icon kIconWarning{"⚠"};
inline constexpr Icon kIconBullet{"•"};

// One style option; options are applied in the order given.
using StyleModifier = std::function<style::Style(style::Style)>;

StyleModifier WithForeground(style::Color c);
StyleModifier WithBackground(style::Color c);
StyleModifier WithBorderForeground(style::Color c);
StyleModifier WithBorderRounded();
// Shorthand order: one value all sides; two: lines above and below, columns
// left and right; three: above, left and right, below; four: above, right,
// below, left.
StyleModifier WithPadding(std::vector<int> values);
StyleModifier WithSetString(Icon icon);
StyleModifier WithSetString(std::string value);
template <typename T>
requires(!std::is_convertible_v<T, std::string> && !std::is_same_v<T, Icon>) StyleModifier
    WithSetString(const T& value) {
  const localize::Arg arg(value);
  return WithSetString(localize::Format("%v", std::span<const localize::Arg>(&arg, 1)));
}
StyleModifier WithBold();
StyleModifier WithUppercaseTransform();
StyleModifier WithAlignCenter();
// The block width in cells.
StyleModifier WithWidth(int width);

// Applies the options one after another to a copy of the base style.
style::Style BuildStyle(style::Style base, const std::vector<StyleModifier>& modifiers);
// BuildStyle on an empty style, as a renderer.
RendererPtr NewCustomStyle(const std::vector<StyleModifier>& modifiers);

}  // namespace zorv::theme
