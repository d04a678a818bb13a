#pragma once
// Text drawn as blocks of a 5 x 7 dot grid: the pictures are made on build machines that
// may have no fonts, and must come out the same on every one of them.

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <string_view>

namespace vok::images {

// Whether every character of `text` has a block letter: A to Z (either case), 0 to 9,
// the blank and . - / : > ,
bool has_block_letters(std::string_view text);

// The width of `text` in block letters of `dot` pixels a dot, a dot's gap between letters.
double block_text_width(std::string_view text, double dot);

// Draws `text` in block letters from `top_left`, `dot` pixels a dot; lower case is drawn
// as upper case. REQUIRES: has_block_letters(text).
void draw_block_text(QPainter& painter, QPointF top_left, double dot, std::string_view text, const QColor& colour);

}  // namespace vok::images
