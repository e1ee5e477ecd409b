// The page text panel: one paragraph broken into lines that fill the paint
// box's width, every line but the last stretched to the full width.
#pragma once

#include "framework/canvas.h"
#include "framework/event.h"
#include "framework/list.h"
#include "framework/text.h"

// One run of non-blank characters and where its top-left corner goes.
struct TextPiece {
  fw::String text;
  int x;
  int y;
  bool operator==(const TextPiece& other) const { return text == other.text && x == other.x && y == other.y; }
};

// The panel's fixed distances in pixels at the screen's resolution: they are
// given for 96 pixels per inch and scale with it.
struct PanelMetrics {
  int margin;          // every line starts this far from the box's left edge
  int rightAllowance;  // the space a line leaves free on the right, besides its margin
  int lineSpacing;     // added to the height of "Tg" to give the distance between lines
  int top;             // the first line's top, from the paint box's tag
};
PanelMetrics PanelMetricsFor(int tag, int pixelsPerInch);

// Breaks `text` into justified lines. `width` measures a string; every line
// starts at `margin`; a line may reach `limit` pixels from the margin; `space` is the width of a blank,
// `lineHeight` the distance between lines and `top` the first line's top.
// Blanks separate words one by one, so two blanks make an empty word; a word
// wider than the limit is never split; a line of fewer than two words is
// never stretched. Gives the non-empty pieces to draw, in drawing order.
fw::List<TextPiece> BreakJustified(const fw::String& text, fw::FunctionRef<int(const fw::String&)> width, int margin,
                                   int limit, int space, int lineHeight, int top);

// Draws `text` on `canvas` for a box `boxWidth` pixels wide, the first line at
// the height `tag` gives for 96 pixels per inch.
void DrawJustified(fw::TCanvas& canvas, const fw::String& text, int boxWidth, int tag);

// The bottom of the last line that DrawJustified draws for the same arguments:
// the box must be at least this tall to show the whole text. The first line's
// top when the text draws nothing.
int JustifiedTextBottom(const fw::TCanvas& canvas, const fw::String& text, int boxWidth, int tag);

// How many pixels taller than `boxHeight` a box must be to hold a text whose
// last line ends at `textBottom`: none when it fits already.
int TextBoxGrowth(int boxHeight, int textBottom);
