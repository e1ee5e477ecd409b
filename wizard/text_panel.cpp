#include "wizard/text_panel.h"

#include "framework/font.h"

namespace {

// At 96 pixels per inch.
constexpr int kMargin = 12;
constexpr int kRightAllowance = 28;
constexpr int kLineSpacing = 5;

class JustifiedBreaker {
 public:
  JustifiedBreaker(fw::FunctionRef<int(const fw::String&)> width, int margin, int limit, int space, int lineHeight,
                   int top)
      : width_(width), margin_(margin), limit_(limit), space_(space), lineHeight_(lineHeight), y_(top) {
    StartEmptyLine();
  }

  fw::List<TextPiece> Break(const fw::String& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
      const bool blank = text[i] == ' ';
      const bool last = i + 1 == n;
      if (!blank) word_ += text[i];
      if (!blank && !last) continue;
      wordWidth_ = width_(word_);
      if (last || lineWidth_ + space_ + wordWidth_ > limit_) {
        FlushLine();
      } else {
        line_ += word_ + " ";
        lineWidth_ += space_ + wordWidth_;
        ++count_;
      }
      word_.clear();
    }
    // What is left is the one word the last flush carried over.
    if (!line_.empty()) FlushLine();
    return std::move(pieces_);
  }

 private:
  void StartEmptyLine() {
    line_.clear();
    lineWidth_ = -space_;
    count_ = 0;
  }

  void FlushLine() {
    int gap = space_;
    // The pending word stays when it fits with room to spare (this decides the
    // text's last word), or when the line has fewer than two words.
    if (lineWidth_ + space_ + wordWidth_ < limit_ || count_ < 2) {
      line_ += word_;
      word_.clear();
    } else {
      gap = (limit_ - lineWidth_ + (count_ - 1) * space_) / (count_ - 1);
    }
    DrawLine(gap);
    y_ += lineHeight_;
    if (word_.empty()) {
      StartEmptyLine();
    } else {
      line_ = word_ + " ";
      lineWidth_ = width_(word_);
      count_ = 1;
    }
  }

  void DrawLine(int gap) {
    int x = margin_;
    fw::String piece;
    for (size_t i = 0; i <= line_.size(); ++i) {
      if (i < line_.size() && line_[i] != ' ') {
        piece += line_[i];
        continue;
      }
      if (!piece.empty()) pieces_.push_back({piece, x, y_});
      x += width_(piece) + gap;
      piece.clear();
    }
  }

  fw::FunctionRef<int(const fw::String&)> width_;
  const int margin_;
  const int limit_;
  const int space_;
  const int lineHeight_;
  int y_;
  fw::String word_;
  int wordWidth_ = 0;
  fw::String line_;
  int lineWidth_ = 0;
  int count_ = 0;
  fw::List<TextPiece> pieces_;
};

}  // namespace

PanelMetrics PanelMetricsFor(int tag, int pixelsPerInch) {
  return {fw::ScaleForDpi(kMargin, pixelsPerInch), fw::ScaleForDpi(kRightAllowance, pixelsPerInch),
          fw::ScaleForDpi(kLineSpacing, pixelsPerInch), fw::ScaleForDpi(tag, pixelsPerInch)};
}

fw::List<TextPiece> BreakJustified(const fw::String& text, fw::FunctionRef<int(const fw::String&)> width, int margin,
                                   int limit, int space, int lineHeight, int top) {
  return JustifiedBreaker(width, margin, limit, space, lineHeight, top).Break(text);
}

namespace {

// The pieces `canvas` draws for a page text, and the height of one line's glyphs.
struct CanvasLines {
  fw::List<TextPiece> pieces;
  int top;
  int textHeight;
};

CanvasLines BreakForCanvas(const fw::TCanvas& canvas, const fw::String& text, int boxWidth, int tag) {
  auto measure = [&canvas](const fw::String& s) { return canvas.TextWidth(s); };
  const PanelMetrics m = PanelMetricsFor(tag, canvas.PixelsPerInch());
  const int limit = boxWidth - m.rightAllowance;
  const int space = canvas.TextWidth(" ");
  const int textHeight = canvas.TextHeight("Tg");
  const int lineHeight = textHeight + m.lineSpacing;
  return {BreakJustified(text, measure, m.margin, limit, space, lineHeight, m.top), m.top, textHeight};
}

}  // namespace

void DrawJustified(fw::TCanvas& canvas, const fw::String& text, int boxWidth, int tag) {
  for (const TextPiece& piece : BreakForCanvas(canvas, text, boxWidth, tag).pieces)
    canvas.TextOut(piece.x, piece.y, piece.text);
}

int JustifiedTextBottom(const fw::TCanvas& canvas, const fw::String& text, int boxWidth, int tag) {
  const CanvasLines lines = BreakForCanvas(canvas, text, boxWidth, tag);
  return lines.pieces.empty() ? lines.top : lines.pieces.back().y + lines.textHeight;
}

int TextBoxGrowth(int boxHeight, int textBottom) { return textBottom > boxHeight ? textBottom - boxHeight : 0; }
