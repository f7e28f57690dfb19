#pragma once

#include "base/expected.h"
#include "platform/gl/gl_program.h"

#include <QByteArray>
#include <QString>

namespace qv {

// Builds a program of the current GL context from the shader resources (":/shaders/<file>");
// `defines` go just after the fragment shader's #version line.
Expected<GlProgram> buildRenderProgram(const QString& name, const QString& vertexFile, const QString& fragmentFile,
                                       const QByteArray& defines = {});

// The state of a pass that writes every pixel just as its shader gives it: no depth test,
// culling, blending, scissor or stencil, all channels written.
void setPlainPassState();

} // namespace qv
