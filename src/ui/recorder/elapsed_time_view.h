#pragma once

#include <QWidget>

namespace qv {

// The elapsed time as three stacked numbers with their unit letters ("h", "m", "s"), or the
// text itself on one bold line when it has fewer than three fields. Each line is as tall as its
// font's, and the view is never given less than its lines: a taller font (a desktop's own, or
// one rounded up at a scale) cut the last letter short. Its accessible name is the time in words.
class ElapsedTimeView : public QWidget {
    Q_OBJECT

public:
    explicit ElapsedTimeView(QWidget* parent = nullptr);
    void setTimeText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font of the unit letters, and the line the letter of field 0, 1 or 2 stands on.
    static QFont unitFont();
    QRect unitRect(int field) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSpokenTime();

    QString m_text;
};

} // namespace qv
