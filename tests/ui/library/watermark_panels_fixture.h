#pragma once

#include "library_panels_fixture.h"

#include "support/test_support.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/watermark_placement_preview.h"

namespace qv::test {

// The watermarks page with the switch on, and its upload gestures.
class WatermarkPanelsTest : public LibraryPanelsTest {
protected:
    void SetUp() override {
        LibraryPanelsTest::SetUp();
        scene->setMemberWatermarkEnabled(true);
    }
    void uploadThroughDropZone(InlineWatermarkPanel& placement, const QStringList& files) {
        bool finished = false;
        QObject::connect(&placement, &InlineWatermarkPanel::uploadsFinished, [&] { finished = true; });
        placement.uploadWatermarks(LibraryFileIntake::fromFiles(files));
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }
    void uploadThroughButton(CustomWatermarksPanel& panel, const QStringList& files) {
        bool finished = false;
        QObject::connect(&panel, &CustomWatermarksPanel::uploadsFinished, [&] { finished = true; });
        panel.uploadFiles(files);
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }
    // Lets the box finish gliding to the place the panel gave it.
    static void settle(WatermarkPlacementPreview& preview) {
        ASSERT_TRUE(waitUntil([&] { return preview.glide().state() != QAbstractAnimation::Running; }));
    }
    QStringList shownIds(const CustomWatermarksPanel& panel) const {
        QStringList ids;
        for (const CustomWatermark& watermark : panel.shownWatermarks())
            ids.append(watermark.id);
        return ids;
    }
};


} // namespace qv::test
