#pragma once

#include <QWidget>

class QLabel;

namespace qv {

// Stands in for a window whose family the application has not installed a maker for: it keeps
// the identifier's place in the registry and shows which window belongs there.
class PlaceholderWindow : public QWidget {
    Q_OBJECT

public:
    PlaceholderWindow(const QString& identifier, const QString& title, QWidget* parent = nullptr);

    QString identifier() const { return m_identifier; }

private:
    QString m_identifier;
    QLabel* m_title = nullptr;
};

} // namespace qv
