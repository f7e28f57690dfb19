#include "project/cursor_type.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace qv {
namespace {

using Kind = CursorType::Kind;

// Looked up in this order, as the recorder's table does.
constexpr std::array<std::pair<Kind, const char*>, 20> namedCases{{
    {Kind::Arrow, "arrow"},
    {Kind::IBeam, "iBeam"},
    {Kind::Crosshair, "crosshair"},
    {Kind::ClosedHand, "closedHand"},
    {Kind::OpenHand, "openHand"},
    {Kind::PointingHand, "pointingHand"},
    {Kind::ResizeLeft, "resizeLeft"},
    {Kind::ResizeRight, "resizeRight"},
    {Kind::ResizeLeftRight, "resizeLeftRight"},
    {Kind::ResizeUp, "resizeUp"},
    {Kind::ResizeDown, "resizeDown"},
    {Kind::ResizeUpDown, "resizeUpDown"},
    {Kind::DisappearingItem, "disappearingItem"},
    {Kind::ContextMenu, "contextMenu"},
    {Kind::DragLink, "dragLink"},
    {Kind::DragCopy, "dragCopy"},
    {Kind::NotAllowed, "notAllowed"},
    {Kind::Other, "other"},
    {Kind::Touch, "touch"},
    {Kind::Varno, "varno"},
}};

} // namespace

CursorType CursorType::fromRawValue(const QString& raw) {
    for (const auto& [kind, name] : namedCases)
        if (raw == QLatin1String(name))
            return CursorType(kind);
    if (raw.startsWith(QLatin1String("c_")))
        return custom(raw);
    return CursorType(Kind::Other);
}

QString CursorType::rawValue() const {
    if (m_kind == Kind::Custom)
        return m_identifier;
    for (const auto& [kind, name] : namedCases)
        if (kind == m_kind)
            return QString::fromLatin1(name);
    return {};
}

bool CursorType::isSafeFileName() const {
    if (m_kind != Kind::Custom)
        return true;
    static const QRegularExpression digitsOnly(QStringLiteral("^c_[0-9]+$"));
    return digitsOnly.match(m_identifier).hasMatch();
}

} // namespace qv
