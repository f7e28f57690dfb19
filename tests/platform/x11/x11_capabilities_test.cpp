#include "platform/x11/x11_capabilities.h"

#include "x11/private_x_server.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(X11CapabilitiesTest, FollowTheExtensionsOfTheServer) {
    struct Case {
        const char* label;
        QStringList disabledExtensions;
        X11Capabilities expected;
    };
    const Case cases[] = {
        {"everything", {}, {true, true, true, true, true}},
        {"no MIT-SHM", {QStringLiteral("MIT-SHM")}, {true, false, true, true, true}},
        {"no XTEST", {QStringLiteral("XTEST")}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList arguments;
        for (const QString& extension : c.disabledExtensions)
            arguments << QStringLiteral("-extension") << extension;
        test::PrivateXServer server(QSize(320, 240), arguments);
        ASSERT_TRUE(server.isRunning());
        const X11Capabilities found = X11Capabilities::probe(server.displayName());
        EXPECT_EQ(found.connected, c.expected.connected);
        EXPECT_EQ(found.sharedMemory, c.expected.sharedMemory);
        EXPECT_EQ(found.getImage, c.expected.getImage);
        EXPECT_EQ(found.xinput2, c.expected.xinput2);
        EXPECT_EQ(found.xtest, c.expected.xtest);
        EXPECT_TRUE(found.screenRecordingGranted());
        EXPECT_EQ(found.accessibilityGranted(), c.expected.xinput2 && c.expected.xtest);
    }
}

TEST(X11CapabilitiesTest, NothingIsGrantedWithoutAServer) {
    const X11Capabilities found = X11Capabilities::probe(QStringLiteral(":65000"));
    EXPECT_FALSE(found.connected);
    EXPECT_FALSE(found.screenRecordingGranted());
    EXPECT_FALSE(found.accessibilityGranted());
}

TEST(X11CapabilitiesTest, SessionServerGrantsBoth) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/test-env";
    const X11Capabilities found = X11Capabilities::probe();
    EXPECT_TRUE(found.screenRecordingGranted());
    EXPECT_TRUE(found.accessibilityGranted());
}

} // namespace
} // namespace qv
