#include "project/app_language.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localization_tables.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qv {

const QList<AppLanguage>& allAppLanguages() {
    static const QList<AppLanguage> languages{AppLanguage::System, AppLanguage::English, AppLanguage::Chinese,
                                              AppLanguage::TraditionalChinese};
    return languages;
}

QString rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::System: return QStringLiteral("system");
    case AppLanguage::English: return QStringLiteral("en");
    case AppLanguage::Chinese: return QStringLiteral("zh-Hans");
    case AppLanguage::TraditionalChinese: return QStringLiteral("zh-Hant");
    }
    return QStringLiteral("system");
}

std::optional<AppLanguage> appLanguageFromRaw(const QString& raw) {
    for (AppLanguage language : allAppLanguages())
        if (rawValue(language) == raw) return language;
    return std::nullopt;
}

QString tableNameForLocale(const QLocale& locale) {
    for (const QString& name : locale.uiLanguages()) {
        const QLocale preferred(name);
        if (preferred.language() == QLocale::Chinese)
            return preferred.script() == QLocale::TraditionalChineseScript ? QStringLiteral("zh-Hant")
                                                                           : QStringLiteral("zh-Hans");
        if (preferred.language() == QLocale::English) return LocalizationTables::english;
    }
    return LocalizationTables::english;
}

LanguageManager::LanguageManager(QObject* parent)
    : QObject(parent), m_tables(std::make_unique<LocalizationTables>()), m_qtTexts(std::make_unique<QTranslator>()) {
    const QVariant stored = UserDefaults::value(languageKey);
    if (stored.isValid())
        m_selected = appLanguageFromRaw(stored.toString()).value_or(AppLanguage::System);
    m_tables->setTableName(tableName());
}

LanguageManager::~LanguageManager() {
    if (m_installed && QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(m_tables.get());
        QCoreApplication::removeTranslator(m_qtTexts.get());
    }
}

LanguageManager& LanguageManager::shared() {
    static LanguageManager* manager = [] {
        auto* created = new LanguageManager;
        created->installOnApplication();
        return created;
    }();
    return *manager;
}

void LanguageManager::installOnApplication() {
    if (!QCoreApplication::instance()) return;
    // Numbers are written and read as the chosen language does (QLocale() everywhere), set
    // before the tables so the windows that retranslate already find it.
    QLocale::setDefault(locale());
    // Qt's own buttons and dialogs speak the tables' language too, where the system has Qt's
    // translations; English needs none.
    QCoreApplication::removeTranslator(m_qtTexts.get());
    const QString table = tableName();
    if (table != LocalizationTables::english &&
        m_qtTexts->load(QLocale(table), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());
    // Installing again moves the tables to the front and sends QEvent::LanguageChange.
    QCoreApplication::installTranslator(m_tables.get());
    m_installed = true;
}

void LanguageManager::setSelectedLanguage(AppLanguage language) {
    m_selected = language;
    m_tables->setTableName(tableName());
    UserDefaults::setValue(languageKey, rawValue(language));
    if (m_installed) installOnApplication();
    NotificationCenter::defaultCenter().post(NotificationName::languageChanged);
    emit selectedLanguageChanged(language);
}

QString LanguageManager::tableName() const {
    switch (m_selected) {
    case AppLanguage::System: return tableNameForLocale(QLocale::system());
    case AppLanguage::English: return LocalizationTables::english;
    case AppLanguage::Chinese: return QStringLiteral("zh-Hans");
    case AppLanguage::TraditionalChinese: return QStringLiteral("zh-Hant");
    }
    return LocalizationTables::english;
}

QLocale LanguageManager::locale() const {
    if (m_selected == AppLanguage::System) return QLocale::system();
    return QLocale(rawValue(m_selected));
}

QString LanguageManager::localized(const QString& key) const {
    const QString text = m_tables->text(key);
    return text.isEmpty() ? key : text;
}

} // namespace qv
