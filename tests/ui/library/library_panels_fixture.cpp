#include "library_panels_fixture.h"

#include "library/library_fixture.h"
#include "project/app_language.h"
#include "scene/scene_fixture.h"
#include "support/test_support.h"
#include "ui/library/scene_library_adapters.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::test {
namespace {

QString spokenName(QWidget* control) {
    const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    return QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" \"") + name + QLatin1Char('"');
}

} // namespace

std::string tabOrderFaults(QWidget& page) {
    QWidget* window = page.window();
    QList<QWidget*> stops;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isVisible() && widget->isEnabled())
            stops << widget;
    const auto inPage = [&](QWidget* widget) { return widget == &page || page.isAncestorOf(widget); };
    const auto first = std::find_if(stops.begin(), stops.end(), inPage);
    const auto last = std::find_if(stops.rbegin(), stops.rend(), inPage);
    QStringList faults;
    if (first == stops.end())
        return {}; // nothing to read
    QWidget* previous = nullptr;
    for (auto stop = first; stop != last.base(); ++stop) {
        if (!inPage(*stop)) {
            faults << QStringLiteral("%1, not on the page, comes between its %2 and its next stop")
                          .arg(spokenName(*stop), spokenName(previous));
            continue;
        }
        if (previous) {
            const QRect from(previous->mapTo(&page, QPoint()), previous->size());
            const QRect to((*stop)->mapTo(&page, QPoint()), (*stop)->size());
            const bool up = to.center().y() < from.top();
            const bool left = to.center().y() <= from.bottom() && to.center().x() < from.left();
            if (up || left)
                faults << QStringLiteral("Tab goes %1 from %2 to %3")
                              .arg(up ? QStringLiteral("up") : QStringLiteral("left"), spokenName(previous),
                                   spokenName(*stop));
        }
        previous = *stop;
    }
    return faults.join(QLatin1Char('\n')).toStdString();
}

void LibraryPanelsTest::SetUp() {
    LanguageManager::shared(); // the English texts
    sources = freshFolder(QStringLiteral("sources"));
    backgrounds = std::make_unique<BackgroundManager>(freshFolder(QStringLiteral("backgrounds")));
    watermarks = std::make_unique<WatermarkManager>(freshFolder(QStringLiteral("watermarks")));
    presets = std::make_unique<WatermarkPositionPresetManager>();
    const QString project = makeFixtureProject(folder.path());
    scene = Scene3D::forNewRecording(project, nullptr, librarySceneEnvironment(*backgrounds, *watermarks));
    ASSERT_TRUE(scene);
    model = std::make_unique<TimelineViewModel>(scene->timelineDuration(), scene, QStringLiteral("project-id"), project,
                                                std::nullopt);
    model->setEditHistoryManager(&history);
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
}

void LibraryPanelsTest::TearDown() {
    window.reset();
    model.reset();
    QApplication::processEvents();
}

void LibraryPanelsTest::show(QWidget& panel, int width) {
    window->layout()->addWidget(&panel);
    window->resize(width, window->sizeHint().height());
    // Right of where other tests' windows open on a shared display, so real pointer gestures
    // reach this one.
    window->move(820, 20);
    window->show();
    waitUntil([&] { return panel.isVisible(); });
    QApplication::processEvents();
}

QString LibraryPanelsTest::image(const QString& name, QColor color, QSize size) {
    return writeTestImage(QDir(sources).filePath(name), size, color);
}

QList<LibraryPanelsTest::RefusedFile> LibraryPanelsTest::refusedFiles() {
    const QDir dir(sources);
    // In colour: decoded it is past the image reader's allocation limit, so only its header
    // tells its size.
    QImage huge(8000, 8000, QImage::Format_RGB32);
    huge.fill(QColor(200, 120, 40));
    EXPECT_TRUE(huge.save(dir.filePath(QStringLiteral("huge.jpg")), "JPEG"));
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    EXPECT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a picture\n") > 0);
    text.close();
    QFile big(dir.filePath(QStringLiteral("big.png")));
    EXPECT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(11 * 1024 * 1024));
    big.close();
    return {{dir.filePath(QStringLiteral("huge.jpg")), QStringLiteral("huge.jpg (over 4096 pixels)")},
            {dir.filePath(QStringLiteral("notes.png")), QStringLiteral("notes.png (not an image)")},
            {dir.filePath(QStringLiteral("big.png")), QStringLiteral("big.png (over 10 MB)")}};
}

void LibraryPanelsTest::click(QWidget& widget, QPoint at) {
    const QPointF local(at);
    const QPointF global(widget.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void LibraryPanelsTest::drag(QWidget& widget, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(widget.mapToGlobal(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    for (int step = 1; step <= 8; ++step) {
        const QPointF point = QPointF(from) + (QPointF(to) - QPointF(from)) * step / 8.0;
        QMouseEvent move(QEvent::MouseMove, point, QPointF(widget.mapToGlobal(point)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(widget.mapToGlobal(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace qv::test
