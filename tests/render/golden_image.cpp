#include "render/golden_image.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace qv::test {

::testing::AssertionResult matchesGolden(const QImage& rendered, const QString& name) {
    const QDir folder(QStringLiteral(QUORVEX_RENDER_GOLDEN_DIR));
    const QString goldenPath = folder.filePath(name + ".png");
    const QString actualPath = folder.filePath(name + ".actual.png");
    const QImage actual = rendered.convertToFormat(QImage::Format_ARGB32);

    if (qEnvironmentVariableIntValue("QUORVEX_UPDATE_GOLDENS") == 1) {
        if (!actual.save(goldenPath))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        QFile::remove(actualPath);
        return ::testing::AssertionSuccess();
    }
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
    const auto fail = [&](const std::string& why) {
        actual.save(actualPath);
        return ::testing::AssertionFailure() << name.toStdString() << ": " << why << "; actual image written to "
                                             << actualPath.toStdString();
    };
    if (golden.isNull())
        return fail("no golden image at " + goldenPath.toStdString());
    if (golden.size() != actual.size())
        return fail("size differs from the golden");

    qint64 total = 0;
    qint64 farOff = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const uchar* a = actual.constScanLine(y);
        const uchar* g = golden.constScanLine(y);
        for (int x = 0; x < actual.width(); ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                const int difference = std::abs(int(a[x * 4 + c]) - int(g[x * 4 + c]));
                total += difference;
                worst = std::max(worst, difference);
            }
            farOff += worst > 8;
        }
    }
    const double pixels = double(actual.width()) * actual.height();
    const double mean = double(total) / (pixels * 4);
    if (farOff > pixels * 0.005 || mean >= 1.0)
        return fail(std::to_string(farOff) + " pixels differ by more than 8, mean difference " + std::to_string(mean));
    QFile::remove(actualPath);
    return ::testing::AssertionSuccess();
}

} // namespace qv::test
