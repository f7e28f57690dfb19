#include "base/secure_url.h"

#include <QHostAddress>

namespace qv {

bool isSecureOrLoopbackUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

} // namespace qv
