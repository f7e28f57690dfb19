#pragma once

#include <QUrl>

namespace qv {

// Whether a request may go to the address: HTTPS anywhere, plain HTTP only to a loopback address
// (local servers), so tokens and packages never travel in the clear.
bool isSecureOrLoopbackUrl(const QUrl& url);

} // namespace qv
