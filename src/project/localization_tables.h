#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <atomic>

namespace qv {

// The translation tables shipped with the application, one JSON object of key -> text per
// language under ":/translations/<name>.json". As a translator it answers the context
// "Localizable" (qv::localizedText) from the chosen table, falling back to English; a key in
// neither table gets no answer, so Qt shows the key itself.
class LocalizationTables : public QTranslator {
public:
    static inline const QString english = QStringLiteral("en");
    static const QStringList& tableNames(); // "en", "zh-Hans", "zh-Hant"

    void setTableName(const QString& name);
    const QString& tableName() const { return m_name; }

    // The text of the key in the chosen table, else English, else an empty text.
    QString text(const QString& key) const;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

    // A whole table as shipped; empty when it is missing or malformed.
    static const QHash<QString, QString>& table(const QString& name);

private:
    QString m_name = english;
    // Texts may be asked for from worker threads while the main thread switches the language.
    std::atomic<const QHash<QString, QString>*> m_table{nullptr};
};

} // namespace qv
