#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

namespace qv {

class BusyIndicator;

// A command of the recording control bar: a symbol over a small caption, or a turning arc in
// place of the symbol while the command runs (the button is then disabled). Tab reaches it; Space,
// Return and Enter press it; its caption is its name for a screen reader.
class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    BarButton(int symbolSize, QWidget* parent = nullptr);

    void setSymbol(const QString& name, const QColor& colour);
    QString symbolName() const { return m_symbol; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    BusyIndicator& loadingIndicator() const { return *m_indicator; }
    QSize sizeHint() const override;
    // Never less: a squeezed button cuts its caption.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_symbolSize;
    QString m_symbol;
    QColor m_colour;
    bool m_loading = false;
    bool m_focusHandedOn = false;
    QPointer<QWidget> m_focusHandedTo;
    BusyIndicator* m_indicator;
};

} // namespace qv
