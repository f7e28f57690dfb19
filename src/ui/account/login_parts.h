#pragma once

#include "account/account_api.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace qv {

// The header both sign-in views carry: the application icon and name.
QWidget* makeLoginHeader(QWidget* parent);

// "By signing in you agree to the Terms of Service and <privacy>": the sentence, then a line of
// the two links to the web site's pages, each its own button named by its text and one Tab stop;
// the sentence is none. `privacyKey` differs between the views. Wraps in a narrow window.
class TermsLine : public QWidget {
    Q_OBJECT
public:
    TermsLine(const char* privacyKey, QWidget* parent = nullptr);

    static QUrl termsUrl();
    static QUrl privacyUrl();

    QPushButton* termsLink() const { return m_terms; }
    QPushButton* privacyLink() const { return m_privacy; }

signals:
    // A link was chosen, with its address.
    void linkActivated(const QString& link);
    // A link was followed: whether a browser opened it (else an alert told the user so).
    void linkAnswered(bool opened);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const char* m_privacyKey;
    QLabel* m_sentence;
    QPushButton* m_terms;
    QLabel* m_and;
    QPushButton* m_privacy;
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
