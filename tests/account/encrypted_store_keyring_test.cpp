// The encrypted store against a Secret Service of the test's own, on the test's session bus,
// reached through qtkeychain and libsecret as on a desktop.
#include "account/encrypted_store.h"
#include "secret_service_stand_in.h"
#include "support/test_support.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

const QString probe = QStringLiteral("probe");

std::optional<QByteArray> readNow(EncryptedStore& store) {
    std::optional<std::optional<QByteArray>> result;
    store.read(probe, [&](std::optional<QByteArray> value) { result = value; });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 30s));
    return result.value_or(std::nullopt);
}

void writeNow(EncryptedStore& store, const QByteArray& value) {
    bool written = false;
    store.write(probe, value, [&] { written = true; });
    EXPECT_TRUE(test::waitUntil([&] { return written; }, 30s));
}

QByteArray storedRecord() {
    return QSettings().value(EncryptedStore::settingsName(probe)).toByteArray();
}

class EncryptedStoreKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isRegistered()) << "needs a session bus of its own";
        QSettings().clear();
        QFile::remove(EncryptedStore::keyFilePath());
    }
    test::SecretServiceStandIn service;
};

// A keyring that is locked at a start neither signs the user out for good nor makes a new key:
// the record stays sealed with the keyring's key, a sign-in then waits in memory, and once the
// keyring answers that sign-in is sealed with its key and read at the next start.
TEST_F(EncryptedStoreKeyring, ALockedKeyringNeverLeadsToANewKey) {
    {
        EncryptedStore first;
        writeNow(first, "first sign-in");
    }
    ASSERT_EQ(service.itemCount(), 1) << service.calls().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(EncryptedStore::keyFilePath()));
    const QByteArray sealedFirst = storedRecord();

    service.setLocked(true);
    EncryptedStore locked;
    EXPECT_EQ(readNow(locked), std::nullopt);
    EXPECT_EQ(storedRecord(), sealedFirst);
    writeNow(locked, "second sign-in");
    EXPECT_EQ(readNow(locked), QByteArray("second sign-in"));
    EXPECT_FALSE(QFile::exists(EncryptedStore::keyFilePath()));
    EXPECT_EQ(service.itemCount(), 1);
    {
        // No key file was made for it: a start while the keyring is still locked reads none.
        EncryptedStore lockedStill;
        EXPECT_EQ(readNow(lockedStill), std::nullopt);
    }

    service.setLocked(false);
    EXPECT_EQ(readNow(locked), QByteArray("second sign-in"));
    EXPECT_FALSE(storedRecord().isEmpty());
    EXPECT_EQ(service.itemCount(), 1);
    EncryptedStore restarted;
    EXPECT_EQ(readNow(restarted), QByteArray("second sign-in"));
    EXPECT_FALSE(QFile::exists(EncryptedStore::keyFilePath()));
}

// A record sealed with the key file, while no Secret Service answered, opens once one does and
// is sealed again with its key: it no longer needs the file.
TEST_F(EncryptedStoreKeyring, ARecordOfTheKeyFileMovesToTheKeyringsKey) {
    {
        EncryptedStore fileOnly(EncryptedStore::KeySource::FileOnly);
        writeNow(fileOnly, "signed in without a keyring");
    }
    ASSERT_TRUE(QFile::exists(EncryptedStore::keyFilePath()));
    EXPECT_EQ(service.itemCount(), 0);

    EncryptedStore store;
    EXPECT_EQ(readNow(store), QByteArray("signed in without a keyring"));
    EXPECT_EQ(service.itemCount(), 1);

    ASSERT_TRUE(QFile::remove(EncryptedStore::keyFilePath()));
    EncryptedStore restarted;
    EXPECT_EQ(readNow(restarted), QByteArray("signed in without a keyring"));
}

// A keyring daemon that is not on the bus yet at a start: the record waits for it, no key file
// is made, and the next read finds it once the daemon is there.
TEST_F(EncryptedStoreKeyring, AKeyringNotStartedYetIsAskedAgain) {
    {
        EncryptedStore first;
        writeNow(first, "signed in");
    }
    ASSERT_EQ(service.itemCount(), 1);
    ASSERT_TRUE(service.setOnTheBus(false));
    EncryptedStore early;
    EXPECT_EQ(readNow(early), std::nullopt);
    EXPECT_FALSE(QFile::exists(EncryptedStore::keyFilePath()));
    ASSERT_TRUE(service.setOnTheBus(true));
    EXPECT_EQ(readNow(early), QByteArray("signed in"));
    EXPECT_EQ(service.itemCount(), 1);
}

} // namespace
} // namespace qv
