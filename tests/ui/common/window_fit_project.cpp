#include "window_fit_project.h"

#include "export/export_fixture.h"

namespace qv::test {

QString makeWindowFitProject(const QString& parent) {
    return makeExportFixtureProject(parent, {QSize(320, 180), 30, 2});
}

} // namespace qv::test
