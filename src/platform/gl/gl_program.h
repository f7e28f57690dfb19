#pragma once

#include "base/expected.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <unordered_map>

class QMatrix4x4;
class QVector2D;
class QVector4D;

namespace qv {

// A linked vertex + fragment program of the current GL context. Move-only; deletes the program
// when destroyed (the context that made it must be current then).
class GlProgram {
public:
    static Expected<GlProgram> build(const QString& name, const QByteArray& vertexSource,
                                     const QByteArray& fragmentSource);

    GlProgram() = default;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    unsigned id() const { return m_id; }
    void use() const;

    // Location of a uniform, -1 when the program has none of that name (unused ones are
    // removed by the compiler). Looked up once per name.
    int uniformLocation(const std::string& name) const;

    void setUniform(const std::string& name, float value) const;
    void setUniform(const std::string& name, int value) const;
    void setUniform(const std::string& name, const QVector2D& value) const;
    void setUniform(const std::string& name, const QVector4D& value) const;
    void setUniform(const std::string& name, const QMatrix4x4& value) const;

private:
    explicit GlProgram(unsigned id) : m_id(id) {}

    unsigned m_id = 0;
    mutable std::unordered_map<std::string, int> m_locations;
};

} // namespace qv
