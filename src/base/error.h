#pragma once

#include <QString>

namespace qv {

// A failure with a string domain, a code and a readable description. Storage errors use
// domains such as "ProjectManager" with code 1; wrapped system errors keep their own.
struct Error {
    QString domain;
    int code = 1;
    QString message;

    QString description() const { return message; }
};

} // namespace qv
