#include "ui/recorder/elapsed_time_view.h"

#include "project/localized_text.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recording_control_bar.h"

#include <QPainter>

namespace qv {

namespace {

constexpr int digitHeight = 14;
constexpr int unitHeight = 9;

QFont boldDigits(int size) {
    return monospacedFont(fixedSizeFont(size, QFont::Bold));
}

} // namespace

ElapsedTimeView::ElapsedTimeView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElapsedTimeView::setTimeText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize ElapsedTimeView::sizeHint() const {
    return {50, RecordingControlBar::timePieces(m_text).size() >= 3 ? 3 * (digitHeight + unitHeight) + 2 : 16};
}

void ElapsedTimeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QStringList pieces = RecordingControlBar::timePieces(m_text);
    if (pieces.size() < 3) {
        painter.setFont(boldDigits(12));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, m_text);
        return;
    }
    const QString labels[3] = {localizedText("hour"), localizedText("minute"), localizedText("second")};
    const QFont unitFont = fixedSizeFont(7);
    int y = 0;
    for (int index = 0; index < 3; ++index) {
        painter.setFont(boldDigits(11));
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, y, width(), digitHeight), Qt::AlignCenter, pieces[index]);
        y += digitHeight;
        painter.setFont(unitFont);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.drawText(QRect(0, y, width(), unitHeight), Qt::AlignHCenter | Qt::AlignTop,
                         RecordingControlBar::unitLetter(labels[index]));
        y += unitHeight + 1;
    }
}

} // namespace qv
