#pragma once

#include "account/account_api.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace qv {

// The header both sign-in views carry: the application icon and name.
QWidget* makeLoginHeader(QWidget* parent);

// "By signing in you agree to the Terms of Service and <privacy>", the two last ones links to
// the web site's pages; `privacyKey` differs between the views. Wraps in a narrow window.
class TermsLine : public QLabel {
    Q_OBJECT
public:
    TermsLine(const char* privacyKey, QWidget* parent = nullptr);

    static QUrl termsUrl();
    static QUrl privacyUrl();

signals:
    // A link was followed: whether a browser opened it (else an alert told the user so).
    void linkAnswered(bool opened);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    const char* m_privacyKey;
};

// Says why a request got the user nowhere, in the user's language; hidden while there is nothing
// to say.
class ProblemLine : public QLabel {
    Q_OBJECT
public:
    explicit ProblemLine(QWidget* parent = nullptr);

    void setProblem(const std::optional<AccountProblem>& problem);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString describe(const AccountProblem& problem);

    std::optional<AccountProblem> m_problem;
};

// A flat button of a symbol and a text in `font`, the symbol green and as big as the text.
QPushButton* makeSymbolButton(const QString& symbol, const QFont& font, QWidget* parent);

} // namespace qv
