#include "project/localization_tables.h"

#include "base/logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <map>

namespace qv {

namespace {

QHash<QString, QString> loadTable(const QString& name) {
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/translations/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        QV_LOG_ERROR("Translation table {} is missing", name.toStdString());
        return table;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        QV_LOG_ERROR("Translation table {} is malformed: {}", name.toStdString(), error.errorString().toStdString());
        return table;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString()) table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace

const QStringList& LocalizationTables::tableNames() {
    static const QStringList names{english, QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")};
    return names;
}

const QHash<QString, QString>& LocalizationTables::table(const QString& name) {
    // Loaded once per language and never changed afterwards, so readers need no lock.
    static QMutex mutex;
    static std::map<QString, QHash<QString, QString>> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.find(name);
    if (it == tables.end()) it = tables.emplace(name, loadTable(name)).first;
    return it->second;
}

void LocalizationTables::setTableName(const QString& name) {
    m_name = tableNames().contains(name) ? name : english;
    m_table = &table(m_name);
}

QString LocalizationTables::text(const QString& key) const {
    const QHash<QString, QString>* chosen = m_table.load();
    const QHash<QString, QString>& englishTable = table(english);
    if (!chosen) chosen = &englishTable;
    const QString found = chosen->value(key);
    if (!found.isEmpty() || chosen == &englishTable) return found;
    return englishTable.value(key);
}

QString LocalizationTables::translate(const char* context, const char* sourceText, const char*, int) const {
    if (sourceText == nullptr) return {};
    // Qt's own shortcut field says this each time it is emptied; it reads as our tables say it.
    if (qstrcmp(context, "QKeySequenceEdit") == 0 && qstrcmp(sourceText, "Press shortcut") == 0)
        return text(QStringLiteral("shortcut_press_keys"));
    if (qstrcmp(context, "Localizable") != 0) return {};
    return text(QString::fromUtf8(sourceText));
}

} // namespace qv
