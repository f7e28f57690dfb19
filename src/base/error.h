#pragma once

#include <QString>

namespace qv {

// A failure with a string domain, a code and a readable description. Storage errors use
// domains such as "ProjectManager" with code 1; wrapped system errors keep their own.
struct Error {
    QString domain;
    int code = 1;
    QString message;
    // The system's or a library's own words for the cause (strerror, FFmpeg's text): what a user
    // may read as it is beside a sentence in the interface's language; empty when there are none.
    QString systemReason = {};
    // The file or folder the failure is about, where the user may need to find it; may be empty.
    QString path = {};

    QString description() const { return message; }
};

} // namespace qv
