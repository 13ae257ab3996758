// The window's look: Qt's Fusion style with a light palette of its own (so that a
// dark desktop theme cannot leave dark text on a dark field), a cream grid, bold
// purple step titles and peach titles over the pair list.
#pragma once

#include <QApplication>
#include <QColor>

namespace app::gui {

inline const QColor kCream{0xFF, 0xFB, 0xE8};
inline const QColor kStepPurple{0x80, 0x00, 0x80};
inline const QColor kPeach{0xFF, 0xDA, 0xB9};

// Widgets with this dynamic property set to true are drawn as step titles.
inline constexpr const char* kStepTitle = "stepTitle";

void ApplyStyle(QApplication& app);

}  // namespace app::gui
