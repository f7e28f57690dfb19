#include "platform/gl/gl_program.h"

#include <QMatrix4x4>
#include <QVector2D>
#include <QVector4D>

#include <epoxy/gl.h>

#include <utility>

namespace qv {

namespace {

QString infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    QByteArray log(std::max(length, 1), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
              : glGetShaderInfoLog(object, length, nullptr, log.data());
    return QString::fromUtf8(log.constData()).trimmed();
}

Expected<GLuint> compile(const QString& name, GLenum stage, const QByteArray& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.constData();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    const QString log = infoLog(shader, false);
    glDeleteShader(shader);
    return Error{"GlProgram", 1,
                 QStringLiteral("Cannot compile the %1 shader of %2: %3")
                     .arg(stage == GL_VERTEX_SHADER ? "vertex" : "fragment", name, log)};
}

} // namespace

Expected<GlProgram> GlProgram::build(const QString& name, const QByteArray& vertexSource,
                                     const QByteArray& fragmentSource) {
    Expected<GLuint> vertex = compile(name, GL_VERTEX_SHADER, vertexSource);
    if (!vertex)
        return vertex.error();
    Expected<GLuint> fragment = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment) {
        glDeleteShader(*vertex);
        return fragment.error();
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vertex);
    glAttachShader(program, *fragment);
    glLinkProgram(program);
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const QString log = infoLog(program, true);
        glDeleteProgram(program);
        return Error{"GlProgram", 1, QStringLiteral("Cannot link %1: %2").arg(name, log)};
    }
    return GlProgram(program);
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)), m_locations(std::move(other.m_locations)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (m_id)
            glDeleteProgram(m_id);
        m_id = std::exchange(other.m_id, 0);
        m_locations = std::move(other.m_locations);
    }
    return *this;
}

GlProgram::~GlProgram() {
    if (m_id)
        glDeleteProgram(m_id);
}

void GlProgram::use() const {
    glUseProgram(m_id);
}

int GlProgram::uniformLocation(const std::string& name) const {
    auto found = m_locations.find(name);
    if (found == m_locations.end())
        found = m_locations.emplace(name, glGetUniformLocation(m_id, name.c_str())).first;
    return found->second;
}

void GlProgram::setUniform(const std::string& name, float value) const {
    glUniform1f(uniformLocation(name), value);
}

void GlProgram::setUniform(const std::string& name, int value) const {
    glUniform1i(uniformLocation(name), value);
}

void GlProgram::setUniform(const std::string& name, const QVector2D& value) const {
    glUniform2f(uniformLocation(name), value.x(), value.y());
}

void GlProgram::setUniform(const std::string& name, const QVector4D& value) const {
    glUniform4f(uniformLocation(name), value.x(), value.y(), value.z(), value.w());
}

void GlProgram::setUniform(const std::string& name, const QMatrix4x4& value) const {
    glUniformMatrix4fv(uniformLocation(name), 1, GL_FALSE, value.constData());
}

} // namespace qv
