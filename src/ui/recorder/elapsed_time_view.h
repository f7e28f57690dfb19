#pragma once

#include <QWidget>

namespace qv {

// The elapsed time as three stacked numbers with their unit letters ("h", "m", "s"), or the
// text itself on one bold line when it has fewer than three fields.
class ElapsedTimeView : public QWidget {
    Q_OBJECT

public:
    explicit ElapsedTimeView(QWidget* parent = nullptr);
    void setTimeText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace qv
