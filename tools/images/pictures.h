#pragma once
// The drawings behind the program folder's pictures. Shapes and colours only, and text in
// block letters: a build machine may have no fonts, and the pictures must come out the
// same everywhere.
// Each call returns a new ARGB32 image, the same pixels on every call.

#include <QImage>
#include <QSize>

#include <string>
#include <string_view>

namespace vok::images {

// The main window's background, drawn scaled behind the controls: a quiet gradient around
// the window's own blue (165,195,239) with a few soft waves.
// REQUIRES: size is not empty.
QImage draw_background(QSize size);

// The about box's picture, shown borderless: a framed card holding the program's emblem
// and, below it, `name` and `version` in block letters, each line centred.
// REQUIRES: size is not empty; both texts have block letters and fit the width.
QImage draw_emblem(QSize size, std::string_view name, std::string_view version);

// The two lines of the about picture read from the program's caption: the name before
// " v<digit>", the version from there on, both without outer blanks.
struct AboutLines {
  std::string name, version;
};
AboutLines about_lines(std::string_view caption);

// The window icon at `side` x `side` pixels: a white cross on a blue rounded square, its bars
// on whole pixels so that it stays sharp at 16.
// REQUIRES: side >= 8.
QImage draw_icon(int side);

// quilmaro's window icon at `side` x `side` pixels: a white tick on a green rounded square.
// REQUIRES: side >= 8.
QImage draw_ok_icon(int side);

}  // namespace vok::images
