#include "ui/sidebar/sidebar_style.h"

#include "ui/common/named_colors.h"
#include "ui/common/svg_symbol.h"
#include "ui/common/text_styles.h"

#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qv {

QColor sidebarWindowFill(const QWidget& widget, qreal opacity) {
    QColor color = widget.palette().color(QPalette::Window);
    // On a window-coloured page the plain window colour would not show: a shade darker does.
    color = color.lightness() > 128 ? color.darker(112) : color.lighter(140);
    color.setAlphaF(opacity);
    return color;
}

namespace {

// The outline, in the symbols' 24-unit view box, that takes a shape from regular to semibold: at
// 20 pixels a stem grows by about 0.8 of a pixel, as a font's does between the two weights.
constexpr double semiboldOutline = 1.0;

// Widens every shape drawn in `ink`: a filled one gets a round-joined outline of its colour, a
// stroked one a wider stroke. White knock-outs stay as drawn.
QByteArray withSemiboldOutlines(const QByteArray& svg, const QByteArray& ink) {
    static const QRegularExpression element(QStringLiteral("<(path|rect|circle)\\b[^>]*>"));
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    const QString inked = QString::fromLatin1("\"" + ink + "\"");
    QString text = QString::fromUtf8(svg);
    QString heavier;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : element.globalMatch(text)) {
        QString shape = match.captured(0);
        const QRegularExpressionMatch width = strokeWidth.match(shape);
        if (width.hasMatch() && shape.contains(QStringLiteral("stroke=") + inked)) {
            shape.replace(width.capturedStart(1), width.capturedLength(1),
                          QString::number(width.captured(1).toDouble() + semiboldOutline));
        } else if (!width.hasMatch() && shape.contains(QStringLiteral("fill=") + inked)) {
            const qsizetype end = shape.endsWith(QStringLiteral("/>")) ? shape.size() - 2 : shape.size() - 1;
            shape.insert(end, QStringLiteral(" stroke=%1 stroke-width=\"%2\" stroke-linejoin=\"round\"")
                                  .arg(inked, QString::number(semiboldOutline)));
        }
        heavier += QStringView(text).mid(done, match.capturedStart(0) - done);
        heavier += shape;
        done = match.capturedEnd(0);
    }
    heavier += QStringView(text).mid(done);
    return heavier.toUtf8();
}

} // namespace

QPixmap sidebarSymbol(const QString& name, int size, const QColor& color, qreal devicePixelRatio, SymbolWeight weight) {
    QByteArray svg = size > 0 ? readSvgFile(QStringLiteral(":/sidebar/%1.svg").arg(name)) : QByteArray();
    if (svg.isEmpty())
        return {};
    const QByteArray ink = color.name(QColor::HexRgb).toLatin1();
    svg.replace("#000\"", ink + "\" fill-opacity=\"" + QByteArray::number(color.alphaF()) + "\" stroke-opacity=\"" +
                              QByteArray::number(color.alphaF()) + "\"");
    if (weight == SymbolWeight::Semibold)
        svg = withSemiboldOutlines(svg, ink);
    return renderSvgPixmap(svg, QSize(size, size) * devicePixelRatio, devicePixelRatio);
}

QLabel* makeSidebarTitle(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(textStyleFont(TextStyle::Headline));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* makeSidebarNote(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    setTextColor(*label, NamedColor::secondaryText());
    return label;
}

QWidget* makeSidebarDivider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 8, 0, 8);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    setTextColor(*line, NamedColor::separator());
    layout->addWidget(line);
    return holder;
}

QScrollArea* makeSidebarScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Tab goes to the page's controls, and the column scrolls to the one it reaches.
    area->setFocusPolicy(Qt::NoFocus);
    // Only the handle is drawn: no groove, no arrows.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    return area;
}

} // namespace qv
