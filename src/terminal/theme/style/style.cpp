#include "terminal/theme/style/style.h"

#include <algorithm>
#include <vector>

#include "support/text/join.h"
#include "terminal/theme/style/text.h"

namespace zorv::theme::style {
namespace {

// Wraps text in the given SGR parameters, re-opening them after inner resets.
std::string applySgr(const std::string& params, const std::string& text) {
  if (params.empty()) return text;
  const std::string open = "\x1b[" + params + "m";
  std::string body;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 4, "\x1b[0m") == 0) {
      body += "\x1b[0m" + open;
      i += 4;
    } else if (text.compare(i, 3, "\x1b[m") == 0) {
      body += "\x1b[m" + open;
      i += 3;
    } else {
      body += text[i++];
    }
  }
  return open + body + "\x1b[0m";
}

std::string align(const std::string& line, int width, double where) {
  const int extra = width - CellWidth(line);
  if (extra <= 0) return line;
  const int left = static_cast<int>(extra * where);  // an odd cell goes to the right
  return std::string(left, ' ') + line + std::string(extra - left, ' ');
}

}  // namespace

BorderChars NormalBorder() {
  return {"─", "─", "│", "│", "┌", "┐", "└", "┘", "├", "┤", "┼", "┬", "┴"};
}

BorderChars RoundedBorder() {
  return {"─", "─", "│", "│", "╭", "╮", "╰", "╯", "├", "┤", "┼", "┬", "┴"};
}

std::string SgrParams(const Style& style) {
  std::string p;
  if (style.bold) p = "1";
  if (style.foreground) p += (p.empty() ? "" : ";") + ForegroundParams(*style.foreground);
  if (style.background) p += (p.empty() ? "" : ";") + BackgroundParams(*style.background);
  return p;
}

std::string Render(const Style& style, std::string_view text) {
  Style plain;
  plain.leading = style.leading;
  if (style == plain) return std::string(text);

  const Padding& pad = style.padding;
  // One line of plain text that fits: padded, aligned and painted without
  // splitting, wrapping or framing (table cells, mostly).
  if (!style.uppercase && !style.border && pad.top <= 0 && pad.bottom <= 0 && IsPlainAscii(text)) {
    const int width = static_cast<int>(text.size());
    const int inner = style.width > 0 ? std::max(1, style.width - pad.left - pad.right) : width;
    if (width <= inner) {
      const bool block = style.width > 0 || style.background || style.alignHorizontal != 0.0;
      std::string line;
      line.reserve(static_cast<size_t>(std::max(0, pad.left)) + static_cast<size_t>(inner) +
                   static_cast<size_t>(std::max(0, pad.right)));
      line.append(static_cast<size_t>(std::max(0, pad.left)), ' ');
      if (block && width < inner) {
        const int extra = inner - width;
        const int left = static_cast<int>(extra * style.alignHorizontal);
        line.append(static_cast<size_t>(left), ' ');
        line.append(text);
        line.append(static_cast<size_t>(extra - left), ' ');
      } else {
        line.append(text);
      }
      line.append(static_cast<size_t>(std::max(0, pad.right)), ' ');
      return applySgr(SgrParams(style), line);
    }
  }

  const std::string source = style.uppercase ? ToUpper(text) : std::string(text);
  std::vector<std::string> lines;
  int contentWidth = 0;
  if (style.width > 0) {
    contentWidth = std::max(1, style.width - pad.left - pad.right);
    for (const std::string& l : SplitLines(source)) {
      for (std::string& w : Wrap(l, contentWidth)) lines.push_back(std::move(w));
    }
  } else {
    lines = SplitLines(source);
    for (const std::string& l : lines) contentWidth = std::max(contentWidth, CellWidth(l));
  }
  const bool block = style.width > 0 || style.background || style.border ||
                     style.alignHorizontal != 0.0 || pad.top > 0 || pad.bottom > 0;
  const std::string params = SgrParams(style);
  const int blockWidth = contentWidth + pad.left + pad.right;
  const std::string blank = applySgr(params, std::string(blockWidth, ' '));

  std::vector<std::string> out;
  for (int i = 0; i < pad.top; ++i) out.push_back(blank);
  for (const std::string& l : lines) {
    const std::string body = block ? align(l, contentWidth, style.alignHorizontal) : l;
    out.push_back(
        applySgr(params, std::string(pad.left, ' ') + body + std::string(pad.right, ' ')));
  }
  for (int i = 0; i < pad.bottom; ++i) out.push_back(blank);

  if (style.border) {
    const BorderChars& b = *style.border;
    const std::string bp = style.borderForeground ? ForegroundParams(*style.borderForeground) : "";
    const auto paint = [&](const std::string& s) { return applySgr(bp, s); };
    std::vector<std::string> framed;
    framed.push_back(paint(b.TopLeft + RepeatToWidth(b.Top, blockWidth) + b.TopRight));
    for (const std::string& l : out) {
      const int fill = std::max(0, blockWidth - CellWidth(l));
      framed.push_back(paint(b.Left) + l + std::string(fill, ' ') + paint(b.Right));
    }
    framed.push_back(paint(b.BottomLeft + RepeatToWidth(b.Bottom, blockWidth) + b.BottomRight));
    out = std::move(framed);
  }

  return text::Join(out, "\n");
}

}  // namespace zorv::theme::style
