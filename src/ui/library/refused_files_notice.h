#pragma once

#include <QLabel>
#include <QTimer>

namespace qv {

// The red caption under a library's images that names the files a batch could not add, each
// with its reason. It shows for 5 s, then gives its place back.
class RefusedFilesNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int shownMilliseconds = 5000;

    explicit RefusedFilesNotice(QWidget* parent = nullptr);

    // Shows the refusal (refusedFilesMessage), replacing what was shown, and starts its 5 s.
    void announce(const QString& message);
    void dismiss();

private:
    QTimer m_timer;
};

} // namespace qv
