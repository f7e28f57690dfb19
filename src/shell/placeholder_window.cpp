#include "shell/placeholder_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

PlaceholderWindow::PlaceholderWindow(const QString& identifier, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), m_identifier(identifier), m_title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("placeholder-") + identifier);
    setWindowTitle(title);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
}

} // namespace qv
