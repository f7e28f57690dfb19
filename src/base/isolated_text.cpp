#include "base/isolated_text.h"

#include <QList>

namespace qv {
namespace {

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

} // namespace

QString isolatedText(const QString& text) {
    for (const uint c : text.toUcs4()) {
        if (turnsDirection(char32_t(c)))
            return QChar(0x2068) + text + QChar(0x2069);
    }
    return text;
}

} // namespace qv
