// The page text panel: one paragraph broken into lines that fill the paint
// box's width, every line but the last stretched to the full width.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/canvas.h"

// One run of non-blank characters and where its top-left corner goes.
struct TextPiece {
  std::string text;
  int x;
  int y;
  bool operator==(const TextPiece& other) const {
    return text == other.text && x == other.x && y == other.y;
  }
};

// Every line starts this far from the box's left edge.
constexpr int kTextMargin = 12;

// Breaks `text` into justified lines. `width` measures a string; a line may
// reach `limit` pixels from the margin; `space` is the width of a blank,
// `lineHeight` the distance between lines and `top` the first line's top.
// Blanks separate words one by one, so two blanks make an empty word; a word
// wider than the limit is never split; a line of fewer than two words is
// never stretched. Gives the non-empty pieces to draw, in drawing order.
std::vector<TextPiece> BreakJustified(const std::string& text,
                                      const std::function<int(const std::string&)>& width,
                                      int limit, int space, int lineHeight, int top);

// Draws `text` on `canvas` for a box `boxWidth` pixels wide, the first line at `top`.
void DrawJustified(fw::TCanvas& canvas, const std::string& text, int boxWidth, int top);
