#pragma once

#include <QHash>
#include <QString>

namespace qv {

// The name of a cursor shape: one of the named shapes, or a custom cursor identified by its
// image ("c_" followed by digits). Its text form names cursor image files and JSON values.
class CursorType {
public:
    enum class Kind {
        Custom, Arrow, IBeam, Crosshair, ClosedHand, OpenHand, PointingHand, ResizeLeft, ResizeRight,
        ResizeLeftRight, ResizeUp, ResizeDown, ResizeUpDown, DisappearingItem, ContextMenu, DragLink,
        DragCopy, NotAllowed, Touch, Varno, Other
    };

    CursorType(Kind kind = Kind::Arrow) : m_kind(kind) {}
    static CursorType custom(const QString& identifier) { return CursorType(Kind::Custom, identifier); }

    // Never fails: a case name gives that case, a text starting "c_" a custom cursor carrying the
    // whole text, anything else `Other`.
    static CursorType fromRawValue(const QString& raw);
    QString rawValue() const;

    Kind kind() const { return m_kind; }
    bool isCustom() const { return m_kind == Kind::Custom; }
    // A text that is safe as a file name of a cursor image: a named shape, or "c_" and digits.
    bool isSafeFileName() const;

    bool operator==(const CursorType& other) const { return rawValue() == other.rawValue(); }

private:
    CursorType(Kind kind, QString identifier) : m_kind(kind), m_identifier(std::move(identifier)) {}

    Kind m_kind;
    QString m_identifier;
};

inline size_t qHash(const CursorType& type, size_t seed = 0) {
    return qHash(type.rawValue(), seed);
}

} // namespace qv
