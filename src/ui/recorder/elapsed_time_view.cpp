#include "ui/recorder/elapsed_time_view.h"

#include "project/localized_text.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recording_control_bar.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

constexpr int digitHeight = 14;
constexpr int unitHeight = 9;
constexpr int fieldGap = 1;

QFont boldDigits(int size) {
    return monospacedFont(fixedSizeFont(size, QFont::Bold));
}

QFont digitFont() {
    return boldDigits(11);
}

// At least the lines the bar was drawn for, taller where the font's line is.
int digitLine() {
    return std::max(digitHeight, QFontMetrics(digitFont()).height());
}

int unitLine() {
    return std::max(unitHeight, QFontMetrics(ElapsedTimeView::unitFont()).height());
}

} // namespace

ElapsedTimeView::ElapsedTimeView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont ElapsedTimeView::unitFont() {
    return fixedSizeFont(7);
}

void ElapsedTimeView::setTimeText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateSpokenTime();
    updateGeometry();
    update();
}

// A screen reader reads the time as words in the interface's language; Qt tells it of each
// change (a name change event) as the time ticks.
void ElapsedTimeView::updateSpokenTime() {
    const QStringList pieces = RecordingControlBar::timePieces(m_text);
    if (pieces.size() < 3) {
        setAccessibleName(m_text);
        return;
    }
    // One of each unit is read in the singular.
    static const std::array<std::pair<const char*, const char*>, 3> units{{
        {"elapsed_hours_one", "elapsed_hours"},
        {"elapsed_minutes_one", "elapsed_minutes"},
        {"elapsed_seconds_one", "elapsed_seconds"},
    }};
    QStringList spoken;
    for (qsizetype index = 0; index < 3; ++index) {
        const int number = pieces[index].toInt();
        spoken << localizedFormat(number == 1 ? units[index].first : units[index].second, {QString::number(number)});
    }
    setAccessibleName(localizedFormat("elapsed_time_spoken", spoken));
}

void ElapsedTimeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        updateSpokenTime();
        update();
    }
    QWidget::changeEvent(event);
}

QSize ElapsedTimeView::sizeHint() const {
    const int height = RecordingControlBar::timePieces(m_text).size() >= 3
                           ? 3 * (digitLine() + unitLine()) + 2 * fieldGap
                           : std::max(16, QFontMetrics(boldDigits(12)).height());
    return {50, height};
}

QSize ElapsedTimeView::minimumSizeHint() const {
    return sizeHint();
}

QRect ElapsedTimeView::unitRect(int field) const {
    const int top = field * (digitLine() + unitLine() + fieldGap) + digitLine();
    return {0, top, width(), unitLine()};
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
    for (int index = 0; index < 3; ++index) {
        const QRect unit = unitRect(index);
        painter.setFont(digitFont());
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, unit.top() - digitLine(), width(), digitLine()), Qt::AlignCenter, pieces[index]);
        painter.setFont(unitFont());
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.drawText(unit, Qt::AlignHCenter | Qt::AlignTop, RecordingControlBar::unitLetter(labels[index]));
    }
}

} // namespace qv
