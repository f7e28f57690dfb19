#include "account/encrypted_store.h"
#include "account/user_manager.h"
#include "support/test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

TEST(EncryptedStore, SealedValuesOpenOnlyWithTheirKeyAndUntouched) {
    const QByteArray key(32, 'k');
    const QByteArray plain = "{\"token\":\"secret-token\"}";
    const auto sealed = EncryptedStore::seal(key, plain);
    ASSERT_TRUE(sealed);
    EXPECT_FALSE(sealed->contains("secret-token"));
    EXPECT_EQ(EncryptedStore::open(key, *sealed), plain);
    EXPECT_NE(EncryptedStore::seal(key, plain), sealed); // a fresh nonce every time
    QByteArray tampered = *sealed;
    tampered[20] = char(tampered[20] ^ 1);
    EXPECT_FALSE(EncryptedStore::open(key, tampered));
    EXPECT_FALSE(EncryptedStore::open(QByteArray(32, 'x'), *sealed));
    EXPECT_FALSE(EncryptedStore::open(key, sealed->left(10)));
}

TEST(EncryptedStore, ValuesOutliveTheStoreAndNeverReachTheSettingsInTheClear) {
    {
        EncryptedStore store(EncryptedStore::KeySource::FileOnly);
        bool written = false;
        store.write(QStringLiteral("probe"), QByteArray("token-in-clear"), [&] { written = true; });
        ASSERT_TRUE(written);
    }
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("token-in-clear"));
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(EncryptedStore::keyFilePath().toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    EncryptedStore reopened(EncryptedStore::KeySource::FileOnly);
    std::optional<QByteArray> read;
    reopened.read(QStringLiteral("probe"), [&](std::optional<QByteArray> value) { read = value; });
    EXPECT_EQ(read, QByteArray("token-in-clear"));

    reopened.write(QStringLiteral("probe"), std::nullopt);
    std::optional<QByteArray> erased = QByteArray("unset");
    reopened.read(QStringLiteral("probe"), [&](std::optional<QByteArray> value) { erased = value; });
    EXPECT_FALSE(erased);
}

// The shared store and user manager, as the application uses them after a restart.
TEST(UserManager, RestoresTheStoredUserAndSignsOutBeforeReporting) {
    StoredUserInfo record;
    record.uid = 7;
    record.token = QStringLiteral("tok");
    bool stored = false;
    UserStore::write(record, [&] { stored = true; });
    ASSERT_TRUE(test::waitUntil([&] { return stored; }, std::chrono::seconds(30)));

    UserManager restoredManager;
    ASSERT_TRUE(test::waitUntil([&] { return restoredManager.isLogin(); }, std::chrono::seconds(30)));
    EXPECT_EQ(restoredManager.currentUser()->id, 7);
    EXPECT_TRUE(restoredManager.currentUser()->name.isEmpty());

    bool signedOut = false;
    restoredManager.logout([&] {
        // Erased before anyone is told.
        UserStore::read([&](std::optional<StoredUserInfo> left) {
            EXPECT_FALSE(left);
            signedOut = true;
        });
    });
    ASSERT_TRUE(test::waitUntil([&] { return signedOut; }));
    EXPECT_FALSE(restoredManager.isLogin());
    EXPECT_FALSE(restoredManager.currentUser());

    UserManager afterRestart;
    bool restoreDone = false;
    QObject::connect(&afterRestart, &UserManager::restored, [&] { restoreDone = true; });
    ASSERT_TRUE(test::waitUntil([&] { return restoreDone; }));
    EXPECT_FALSE(afterRestart.isLogin());
}

TEST(UserInfo, IsMadeFromTheStoredRecordWithoutItsCreationTime) {
    StoredUserInfo stored;
    stored.createdAt = 123;
    stored.expire = 456;
    stored.nickname = QStringLiteral("Ada");
    stored.weixinNickname = QStringLiteral("wx");
    const UserInfo user = UserInfo::fromStored(stored);
    EXPECT_EQ(user.expireTime, 456);
    EXPECT_EQ(user.name, QStringLiteral("Ada"));
    EXPECT_EQ(user.wechat, QStringLiteral("wx"));
}

} // namespace
} // namespace qv
