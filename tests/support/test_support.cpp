#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace qv::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString testHome() {
    return qEnvironmentVariable("QUORVEX_TEST_HOME");
}

QStringList latinWords(QString text, const QStringList& allowed) {
    for (const QString& word : allowed)
        text.remove(word);
    QStringList words;
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const QRegularExpressionMatch& match : latinWord.globalMatch(text))
        words.append(match.captured());
    return words;
}

} // namespace qv::test
