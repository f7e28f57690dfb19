#include "base/isolated_text.h"

#include <QList>

namespace qv {
namespace {

constexpr char16_t leftToRightMark = 0x200E;
constexpr char16_t leftToRightEmbedding = 0x202A;
constexpr char16_t rightToLeftEmbedding = 0x202B;
constexpr char16_t popDirectionalFormatting = 0x202C;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool turnsDirection(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool needsIsolation(const QString& text) {
    for (const uint c : text.toUcs4()) {
        if (turnsDirection(char32_t(c)))
            return true;
    }
    return false;
}

// The text followed by what ends the embeddings and isolates it opens and leaves open, innermost
// first, as the bidirectional algorithm pairs them: a PDF ends the last open embedding unless an
// isolate opened after it; a PDI ends the last open isolate and the embeddings opened inside it.
// A PDF that ends nothing of the text is left out: it would end the embedding around it.
QString closedText(const QString& text) {
    QList<char16_t> open;
    QString closed;
    closed.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c.direction() == QChar::DirPDF && open.isEmpty())
            continue;
        closed += c;
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
            open.append(popDirectionalFormatting);
            break;
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            open.append(popDirectionalIsolate);
            break;
        case QChar::DirPDF:
            if (!open.isEmpty() && open.last() == popDirectionalFormatting)
                open.removeLast();
            break;
        case QChar::DirPDI:
            if (const qsizetype isolate = open.lastIndexOf(popDirectionalIsolate); isolate >= 0)
                open.resize(isolate);
            break;
        default:
            break;
        }
    }
    for (auto end = open.crbegin(); end != open.crend(); ++end)
        closed += QChar(*end);
    return closed;
}

} // namespace

QString isolatedText(const QString& text) {
    if (!needsIsolation(text))
        return text;
    return QChar(firstStrongIsolate) + text + QChar(popDirectionalIsolate);
}

QString embeddedText(const QString& text) {
    if (!needsIsolation(text))
        return text;
    const QChar embedding(text.isRightToLeft() ? rightToLeftEmbedding : leftToRightEmbedding);
    return QString(QChar(leftToRightMark)) + embedding + closedText(text) + QChar(popDirectionalFormatting) +
           QChar(leftToRightMark);
}

} // namespace qv
