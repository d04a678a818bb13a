#pragma once
// Windows as wide as their captions: a window manager cuts a caption that does not fit,
// and "Seleccio... Periodo" tells the user nothing.

class QCoreApplication;
class QWidget;

namespace vok::ui {

// Room the title bar takes beside the caption's text: the window's icon and its buttons.
inline constexpr int kTitleBarRoom = 140;

// Makes `window` at least as wide as its caption, in a bold title font, plus kTitleBarRoom.
// A window laid out top to bottom or in a grid gets the room in its layout, which it keeps
// however the layout sizes the window (a fixed-size dialog, a message box).
void keep_caption_whole(QWidget& window);

// From now on every dialog of `app` (message boxes included) is widened so as it is shown.
void keep_captions_whole(QCoreApplication& app);

}  // namespace vok::ui
