#include "platform/x11/x11_cursor_source.h"

#include "x11/private_xorg_server.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class CursorSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.isRunning())
            GTEST_SKIP() << "no Xorg dummy server: " << server.failure().toStdString();
        auto opened = X11CursorSource::open(server.displayName());
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        source = std::move(*opened);
    }

    test::PrivateXorgServer server;
    std::unique_ptr<X11CursorSource> source;
};

QImage picture() {
    QImage image(20, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(200, 30, 30, 255));
    image.setPixel(3, 4, qRgba(0, 0, 0, 0));
    return image;
}

} // namespace

TEST_F(CursorSourceTest, NamedThemeCursorsKeepTheirNameAndTheThemesPixels) {
    server.showWindow(QRect(0, 0, 200, 200), "xterm");
    server.moveTo({50, 50});
    const std::optional<ScreenCursor> shown = source->currentCursor();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, QStringLiteral("xterm"));
    EXPECT_NE(shown->serial, 0u);
    EXPECT_EQ(shown->pixelData.size(), qsizetype(shown->image.width()) * shown->image.height() * 4);

    const std::optional<ScreenCursor> theme = source->themeCursor({"no-such-cursor", "xterm"});
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->name, QStringLiteral("xterm"));
    EXPECT_EQ(theme->serial, 0u);
    EXPECT_EQ(theme->pixelData, shown->pixelData);
    EXPECT_EQ(theme->hotSpot, shown->hotSpot);
    EXPECT_FALSE(source->themeCursor({"no-such-cursor"}));
}

TEST_F(CursorSourceTest, UnnamedAndPictureCursorsAreReadByTheirPixels) {
    server.showWindowWithUnnamedThemeCursor(QRect(0, 0, 200, 200), "hand2");
    server.showWindow(QRect(300, 0, 200, 200), picture(), QPoint(5, 6));

    server.moveTo({50, 50});
    const std::optional<ScreenCursor> hand = source->currentCursor();
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->name.isEmpty());
    EXPECT_EQ(hand->pixelData, source->themeCursor({"hand2"})->pixelData);

    server.moveTo({350, 50});
    const std::optional<ScreenCursor> custom = source->currentCursor();
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->name.isEmpty());
    EXPECT_EQ(custom->hotSpot, QPoint(5, 6));
    EXPECT_EQ(custom->image, picture());
    EXPECT_NE(custom->serial, hand->serial);

    // Back over the first window: the same image under the same serial.
    server.moveTo({60, 60});
    const std::optional<ScreenCursor> again = source->currentCursor();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->serial, hand->serial);
    EXPECT_EQ(again->pixelData, hand->pixelData);
}
