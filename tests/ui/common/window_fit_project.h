#pragma once

#include <QString>

namespace qv::test {

// A short recorded project below `parent` for an editor to open. Made apart from the window
// test: the export's headers and the recorder's give two different types one name.
QString makeWindowFitProject(const QString& parent);

} // namespace qv::test
