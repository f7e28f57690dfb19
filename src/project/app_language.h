#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace qv {

class LocalizationTables;

// The language the application shows its texts in, independent of the system's.
enum class AppLanguage { System, English, Chinese, TraditionalChinese };

const QList<AppLanguage>& allAppLanguages();
// "system", "en", "zh-Hans", "zh-Hant".
QString rawValue(AppLanguage language);
// Exactly one of the raw values (case-sensitive, untrimmed), else nothing.
std::optional<AppLanguage> appLanguageFromRaw(const QString& raw);

// The in-app language, kept under "app_language". The shared instance installs the translation
// tables on the application, so qv::localizedText() follows it, and makes the language's locale
// the default one, so QLocale() formats and reads numbers as the language does; a change
// reinstalls both, which makes Qt send QEvent::LanguageChange to every widget, and posts
// "LanguageChanged".
class LanguageManager : public QObject {
    Q_OBJECT
public:
    static inline const QString languageKey = QStringLiteral("app_language");

    // Reads the stored language: none stored gives English, an unknown text gives System (the
    // stored text is left as it is).
    explicit LanguageManager(QObject* parent = nullptr);
    ~LanguageManager() override;
    static LanguageManager& shared();

    AppLanguage selectedLanguage() const { return m_selected; }
    // Stores the language, even when it is the current one, then announces the change.
    void setSelectedLanguage(AppLanguage language);

    // The table the texts come from: "en", "zh-Hans" or "zh-Hant"; System picks it from the
    // system's preferred languages.
    QString tableName() const;
    // The locale for numbers and dates in the selected language.
    QLocale locale() const;
    // The key's text in the selected language, else in English, else the key.
    QString localized(const QString& key) const;

signals:
    void selectedLanguageChanged(qv::AppLanguage language);

private:
    void installOnApplication();

    AppLanguage m_selected = AppLanguage::English;
    std::unique_ptr<LocalizationTables> m_tables;
    std::unique_ptr<QTranslator> m_qtTexts; // Qt's own texts, in the tables' language
    bool m_installed = false;
};

// The table for the system's preferred languages: Chinese in traditional script gives
// "zh-Hant", other Chinese "zh-Hans", everything else "en".
QString tableNameForLocale(const QLocale& locale);

} // namespace qv
