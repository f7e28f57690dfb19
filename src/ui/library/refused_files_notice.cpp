#include "ui/library/refused_files_notice.h"

#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"

namespace qv {

RefusedFilesNotice::RefusedFilesNotice(QWidget* parent) : QLabel(parent) {
    setFont(textStyleFont(TextStyle::Caption));
    setTextColor(*this, NamedColor::red());
    setWordWrap(true);
    // It names the user's files.
    setTextFormat(Qt::PlainText);
    hide();
    m_timer.setSingleShot(true);
    m_timer.setInterval(shownMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &RefusedFilesNotice::dismiss);
}

void RefusedFilesNotice::announce(const QString& message) {
    setText(message);
    show();
    m_timer.start();
}

void RefusedFilesNotice::dismiss() {
    m_timer.stop();
    clear();
    hide();
}

} // namespace qv
