#pragma once

#include "account/account_api.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;

namespace qv {

// The header both sign-in views carry: the application icon and name.
QWidget* makeLoginHeader(QWidget* parent);

// "By signing in you agree to the Terms of Service and <privacy>": the sentence and the two links
// to the web site's pages, each its own button named by its text and one Tab stop (the sentence is
// none), in one row, or the sentence above the links where the row does not fit. `privacyKey`
// differs between the views.
class TermsLine : public QWidget {
    Q_OBJECT
public:
    TermsLine(const char* privacyKey, QWidget* parent = nullptr);

    static QUrl termsUrl();
    static QUrl privacyUrl();

    QLabel* sentence() const { return m_sentence; }
    QPushButton* termsLink() const { return m_terms; }
    QPushButton* privacyLink() const { return m_privacy; }

signals:
    // A link was chosen, with its address.
    void linkActivated(const QString& link);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void placeSentence();

    const char* m_privacyKey;
    QLabel* m_sentence;
    QPushButton* m_terms;
    QLabel* m_and;
    QPushButton* m_privacy;
    QHBoxLayout* m_row;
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
