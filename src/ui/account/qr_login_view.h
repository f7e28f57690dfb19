#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace qv {

class BusyIndicator;
class LoginViewModel;
class ProblemLine;
class TermsLine;

// The QR-code sign-in: the code to scan (a spinner while it is fetched, a placeholder when
// there is none), its refresh, and the way to the phone sign-in.
class QrLoginView : public QWidget {
    Q_OBJECT
public:
    static constexpr int codeSide = 180;

    QrLoginView(LoginViewModel& model, QWidget* parent = nullptr);

    // What the code area shows now.
    enum class CodeArea { Spinner, Code, Placeholder };
    CodeArea codeArea() const;

    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* phoneButton() const { return m_phone; }

signals:
    void phoneSignInChosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showState();

    LoginViewModel& m_model;
    QLabel* m_title;
    QLabel* m_hint;
    QStackedLayout* m_area;
    BusyIndicator* m_spinner;
    QLabel* m_code;
    QLabel* m_placeholder;
    ProblemLine* m_problem;
    QPushButton* m_refresh;
    QPushButton* m_phone;
    TermsLine* m_terms;
};

} // namespace qv
