#pragma once

#include <QString>

namespace qv {

// A fresh random UUID in its 36-character upper-case text form, the id of every new block.
QString newUuidText();

} // namespace qv
