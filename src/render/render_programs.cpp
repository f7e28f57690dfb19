#include "render/render_programs.h"

#include <QFile>

#include <epoxy/gl.h>

namespace qv {
namespace {

Expected<QByteArray> shaderSource(const QString& name, const QByteArray& defines = {}) {
    QFile file(QStringLiteral(":/shaders/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return Error{"SceneRenderer", 1, QStringLiteral("Missing shader resource %1").arg(name)};
    QByteArray source = file.readAll();
    if (!defines.isEmpty()) {
        const qsizetype endOfVersion = source.indexOf('\n') + 1;
        source.insert(endOfVersion, defines);
    }
    return source;
}

} // namespace

Expected<GlProgram> buildRenderProgram(const QString& name, const QString& vertexFile, const QString& fragmentFile,
                                       const QByteArray& defines) {
    Expected<QByteArray> vertexSource = shaderSource(vertexFile);
    if (!vertexSource)
        return vertexSource.error();
    Expected<QByteArray> fragmentSource = shaderSource(fragmentFile, defines);
    if (!fragmentSource)
        return fragmentSource.error();
    return GlProgram::build(name, *vertexSource, *fragmentSource);
}

void setPlainPassState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace qv
