#pragma once

#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "library/background_manager.h"
#include "library/watermark_manager.h"
#include "library/watermark_position_preset.h"
#include "scene/scene3d.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::test {

// How Tab through `page` strays from the way the page reads, one line each; empty when its
// stops come one after another in the window's Tab order, top to bottom and each row from left
// to right, with no stop of the rest of the window among them. One text, a line each.
std::string tabOrderFaults(QWidget& page);

// A recorded project open as in the editor (scene, view model, edit history) over libraries
// in folders of its own, and a window to put the panel under test in.
class LibraryPanelsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows `panel` in a window `width` wide and waits until it is exposed.
    void show(QWidget& panel, int width = 300);
    // A picture file in the sources folder.
    QString image(const QString& name, QColor color, QSize size = {320, 180});
    // Files the libraries refuse, made in the sources folder, each with its reason as the user
    // reads it: an 8000 × 8000 JPEG, a text named ".png" and a file over 10 MB.
    struct RefusedFile {
        QString path;
        QString shown;   // "name (reason)"
    };
    QList<RefusedFile> refusedFiles();
    // Mouse gestures sent to the widget as a window system would deliver them.
    static void click(QWidget& widget, QPoint at);
    static void drag(QWidget& widget, QPoint from, QPoint to);

    QTemporaryDir folder;
    QString sources;
    std::unique_ptr<BackgroundManager> backgrounds;
    std::unique_ptr<WatermarkManager> watermarks;
    std::unique_ptr<WatermarkPositionPresetManager> presets;
    std::shared_ptr<Scene3D> scene;
    EditHistoryManager history;
    std::unique_ptr<TimelineViewModel> model;
    std::unique_ptr<QWidget> window;
};

} // namespace qv::test
