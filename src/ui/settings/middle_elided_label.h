#pragma once

#include <QStringList>
#include <QWidget>

namespace qv {

// A text broken anywhere over at most a number of lines; one that needs more loses its middle
// ("…"), so a path keeps its start and its end. The whole text is the tooltip.
class MiddleElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The lines the label shows at `width`.
    QStringList shownLines() const { return shownLines(m_text, font(), width(), m_maxLines); }
    static QStringList shownLines(const QString& text, const QFont& font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxLines;
    QString m_text;
};

} // namespace qv
