#include "terminal/theme/renderer.h"

#include "support/text/join.h"

namespace zorv::theme {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  return text::Join(parts, separator);
}

}  // namespace

std::string styleRenderer::Render(const std::vector<std::string>& parts) const {
  std::string text = join(parts, " ");
  if (!style_.leading.empty()) text = style_.leading + " " + text;
  return style::Render(style_, text);
}

std::string testRenderer::Render(const std::vector<std::string>& parts) const {
  return "<" + name_ + ">" + join(parts, "\n") + "</" + name_ + ">";
}

StyleModifier WithForeground(style::Color c) {
  return [c](style::Style s) {
    s.foreground = c;
    return s;
  };
}

StyleModifier WithBackground(style::Color c) {
  return [c](style::Style s) {
    s.background = c;
    return s;
  };
}

StyleModifier WithBorderForeground(style::Color c) {
  return [c](style::Style s) {
    s.borderForeground = c;
    return s;
  };
}

StyleModifier WithBorderRounded() {
  return [](style::Style s) {
    s.border = style::RoundedBorder();
    return s;
  };
}

StyleModifier WithPadding(std::vector<int> values) {
  return [values = std::move(values)](style::Style s) {
    switch (values.size()) {
      case 1:
        s.padding = {values[0], values[0], values[0], values[0]};
        break;
      case 2:
        s.padding = {values[0], values[1], values[0], values[1]};
        break;
      case 3:
        s.padding = {values[0], values[1], values[2], values[1]};
        break;
      case 4:
        s.padding = {values[0], values[1], values[2], values[3]};
        break;
      default:
        break;
    }
    return s;
  };
}

StyleModifier WithSetString(Icon icon) { return WithSetString(std::string(icon.glyph)); }

StyleModifier WithSetString(std::string value) {
  return [value = std::move(value)](style::Style s) {
    s.leading = value;
    return s;
  };
}

StyleModifier WithBold() {
  return [](style::Style s) {
    s.bold = true;
    return s;
  };
}

StyleModifier WithUppercaseTransform() {
  return [](style::Style s) {
    s.uppercase = true;
    return s;
  };
}

StyleModifier WithAlignCenter() {
  return [](style::Style s) {
    s.alignHorizontal = 0.5;
    return s;
  };
}

StyleModifier WithWidth(int width) {
  return [width](style::Style s) {
    s.width = width;
    return s;
  };
}

style::Style BuildStyle(style::Style base, const std::vector<StyleModifier>& modifiers) {
  for (const StyleModifier& m : modifiers) base = m(std::move(base));
  return base;
}

RendererPtr NewCustomStyle(const std::vector<StyleModifier>& modifiers) {
  return std::make_shared<styleRenderer>(BuildStyle(style::Style{}, modifiers));
}

}  // namespace zorv::theme
