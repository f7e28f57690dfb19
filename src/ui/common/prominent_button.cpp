#include "ui/common/prominent_button.h"

#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"

#include <QPushButton>

namespace qv {

void makeProminent(QPushButton& button, ControlSize size) {
    const bool small = size == ControlSize::Small;
    const QColor accent = AppColor::appAccent();
    button.setFont(fixedSizeFont(small ? 11 : 13));
    button.setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %3px;"
                       " padding: %4px %5px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 1px solid palette(highlight); }"
                       "QPushButton:disabled { background: %6; color: %7; }")
            .arg(accent.name(), accent.darker(120).name())
            .arg(small ? 5 : 6)
            .arg(small ? 1 : 4) // a tall font's line (Noto's 11 px needs 15) still fits the small size's 18
            .arg(small ? 8 : 12)
            .arg(styleSheetColor(withAlpha(accent, 0.4)), styleSheetColor(withAlpha(QColor(Qt::white), 0.8))));
}

} // namespace qv
