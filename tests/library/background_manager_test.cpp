#include "library/background_manager.h"
#include "library/library_fixture.h"
#include "library/library_storage.h"
#include "project/project_assets.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv;

namespace {

Expected<CustomBackground> addAndWait(BackgroundManager& manager, const QString& path,
                                      const std::optional<QString>& filename = std::nullopt) {
    std::optional<Expected<CustomBackground>> result;
    manager.addBackground(path, filename, [&](const Expected<CustomBackground>& done) { result.emplace(done); });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    return result.value_or(Expected<CustomBackground>(Error{QStringLiteral("test"), 0, QStringLiteral("timed out")}));
}

class BackgroundManagerTest : public ::testing::Test {
protected:
    QString library = test::freshFolder(QStringLiteral("backgrounds"));
    QDir sources{test::freshFolder(QStringLiteral("sources"))};
    QString image(const QString& name, QColor color = Qt::blue, QSize size = {320, 180}) {
        return test::writeTestImage(sources.filePath(name), size, color);
    }
    QString metadataPath() const { return QDir(library).filePath(QStringLiteral("metadata.json")); }
};

} // namespace

TEST_F(BackgroundManagerTest, ImportStoresTheImageUnderItsSha256AndListsIt) {
    BackgroundManager manager(library);
    const QString source = image(QStringLiteral("Beach.JPG"));
    const Expected<CustomBackground> added = addAndWait(manager, source);
    ASSERT_TRUE(added.hasValue()) << added.error().message.toStdString();
    EXPECT_EQ(added->id, test::sha256Hex(source));
    EXPECT_TRUE(added->filename.startsWith(QStringLiteral("Beach-")));
    EXPECT_TRUE(added->filename.endsWith(QStringLiteral(".JPG")));
    EXPECT_EQ(added->originalPath, QDir(library).filePath(QStringLiteral("originals/") + added->id + '-' + added->filename));
    EXPECT_EQ(added->thumbnailPath, QDir(library).filePath(QStringLiteral("thumbnails/") + added->id + "-thumb.png"));
    EXPECT_EQ(test::fileBytes(added->originalPath), test::fileBytes(source));
    EXPECT_EQ(QImage(added->thumbnailPath).size(), QSize(256, 144));
    EXPECT_EQ(added->dimensions, QSizeF(320, 180));
    EXPECT_EQ(added->fileSize, QFileInfo(source).size());
    EXPECT_EQ(added->sortOrder, 0);

    // The list file: a bare compact array, slashes escaped, whole-second UTC dates with "Z".
    const QByteArray text = test::fileBytes(metadataPath());
    EXPECT_TRUE(text.startsWith("[{"));
    EXPECT_TRUE(text.contains("\"originalPath\":\"file:\\/\\/\\/"));
    EXPECT_FALSE(text.contains("\n"));
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(array[0][QStringLiteral("uploadDate")].toString())
                    .hasMatch());

    BackgroundManager reloaded(library);
    ASSERT_EQ(reloaded.backgrounds().size(), 1);
    EXPECT_EQ(reloaded.backgrounds()[0].originalPath, added->originalPath);
    EXPECT_EQ(reloaded.backgrounds()[0].dimensions, added->dimensions);
    EXPECT_EQ(reloaded.nextSortOrder(), 1);
}

TEST_F(BackgroundManagerTest, TheSameImageTwiceIsOneEntryAndTouchesNothing) {
    BackgroundManager manager(library);
    const QString first = image(QStringLiteral("one.png"));
    const QString copy = sources.filePath(QStringLiteral("other name.png"));
    QFile::copy(first, copy);
    const Expected<CustomBackground> a = addAndWait(manager, first);
    ASSERT_TRUE(a.hasValue());
    const QByteArray listBefore = test::fileBytes(metadataPath());
    const QStringList originalsBefore = QDir(library + "/originals").entryList(QDir::Files);
    const Expected<CustomBackground> b = addAndWait(manager, copy);
    ASSERT_TRUE(b.hasValue());
    EXPECT_EQ(b->filename, a->filename);
    EXPECT_EQ(manager.backgrounds().size(), 1);
    EXPECT_EQ(manager.nextSortOrder(), 1);
    EXPECT_EQ(test::fileBytes(metadataPath()), listBefore);
    EXPECT_EQ(QDir(library + "/originals").entryList(QDir::Files), originalsBefore);
}

TEST_F(BackgroundManagerTest, SortOrdersGrowAndAreNeverRenumbered) {
    {
        BackgroundManager manager(library);
        for (const auto& [name, color] : {std::pair{"a.png", Qt::red}, {"b.png", Qt::green}, {"c.png", Qt::blue}})
            ASSERT_TRUE(addAndWait(manager, image(QString::fromLatin1(name), color)).hasValue());
        QList<qint64> orders;
        for (const CustomBackground& background : manager.backgrounds())
            orders.append(background.sortOrder);
        EXPECT_EQ(orders, (QList<qint64>{0, 1, 2}));
        const QString firstId = manager.backgrounds()[0].id;
        const QString firstOriginal = manager.backgrounds()[0].originalPath;
        ASSERT_TRUE(manager.deleteBackground(firstId).ok());
        EXPECT_FALSE(QFile::exists(firstOriginal));
        EXPECT_EQ(manager.backgrounds()[0].sortOrder, 1);
        const Expected<CustomBackground> next = addAndWait(manager, image(QStringLiteral("d.png"), Qt::yellow));
        ASSERT_TRUE(next.hasValue());
        EXPECT_EQ(next->sortOrder, 3);
    }
    // After a restart the next entry follows the largest sortOrder.
    BackgroundManager reloaded(library);
    EXPECT_EQ(reloaded.nextSortOrder(), 4);

    const Status missing = reloaded.deleteBackground(QStringLiteral("0000"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain, QStringLiteral("BackgroundManager"));
    EXPECT_EQ(missing.error().code, 1);
    EXPECT_EQ(missing.error().message, QStringLiteral("Background not found"));
}

TEST_F(BackgroundManagerTest, AnEmptyArrayGivesNextSortOrderOne) {
    QFile file(metadataPath());
    file.open(QIODevice::WriteOnly);
    file.write("[]");
    file.close();
    BackgroundManager manager(library);
    EXPECT_TRUE(manager.backgrounds().isEmpty());
    EXPECT_EQ(manager.nextSortOrder(), 1);
}

TEST_F(BackgroundManagerTest, AnUnreadableListIsSetAsideBeforeTheNextSave) {
    const QList<QByteArray> damaged{
        "[{\"id\":",
        // A record without "sortOrder".
        "[{\"id\":\"x\",\"filename\":\"f.png\",\"originalPath\":\"file:\\/\\/\\/tmp\\/x\",\"thumbnailPath\":"
        "\"file:\\/\\/\\/tmp\\/y\",\"uploadDate\":\"2025-01-01T00:00:00Z\",\"fileSize\":1,\"dimensions\":[1,1]}]",
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        library = test::freshFolder(QStringLiteral("damaged"));
        QFile file(metadataPath());
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        BackgroundManager manager(library);
        EXPECT_TRUE(manager.backgrounds().isEmpty());
        EXPECT_EQ(test::fileBytes(metadataPath() + ".damaged"), content);
        ASSERT_TRUE(addAndWait(manager, image(QStringLiteral("new.png"))).hasValue());
        EXPECT_EQ(test::fileBytes(metadataPath() + ".damaged"), content);
    }
}

TEST_F(BackgroundManagerTest, ARefusedImportLeavesNoFilesBehind) {
    BackgroundManager manager(library);
    const Expected<CustomBackground> refused = addAndWait(manager, image(QStringLiteral("huge.png"), Qt::red, {5000, 10}));
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().message, QStringLiteral("Image resolution (5000x10) exceeds 4K limit"));
    EXPECT_TRUE(QDir(library + "/originals").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(manager.backgrounds().isEmpty());
}

TEST_F(BackgroundManagerTest, RestoresFromTheProjectCopyOnlyWhenItsHashMatches) {
    const QString project = test::freshFolder(QStringLiteral("project"));
    const QDir used(QDir(project).filePath(ProjectAssetName::usedBackgroundsFolder));
    QDir().mkpath(used.path());
    const QString source = image(QStringLiteral("kept.png"), Qt::darkCyan);
    const QString id = test::sha256Hex(source);
    // The thumbnail copy and a name with "-thumb" are never taken for the image.
    test::writeTestImage(used.filePath(id + "-thumb.png"), QSize(16, 16), Qt::red);
    QFile::copy(source, used.filePath(id + "-kept.png"));

    BackgroundManager manager(library);
    const std::optional<CustomBackground> restored = manager.loadBackground(id, project);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->filename, QStringLiteral("kept.png"));
    EXPECT_EQ(test::fileBytes(restored->originalPath), test::fileBytes(source));
    EXPECT_TRUE(QFile::exists(restored->thumbnailPath));
    EXPECT_EQ(manager.backgrounds().size(), 1);
    // A lookup of an entry whose files went missing still answers from the list.
    QFile::remove(restored->originalPath);
    EXPECT_TRUE(manager.loadBackground(id, std::nullopt).has_value());

    const QString changedProject = test::freshFolder(QStringLiteral("project"));
    const QDir changedUsed(QDir(changedProject).filePath(ProjectAssetName::usedBackgroundsFolder));
    QDir().mkpath(changedUsed.path());
    const QString other = image(QStringLiteral("other.png"), Qt::magenta);
    const QString otherId = test::sha256Hex(other);
    QFile::copy(image(QStringLiteral("tampered.png"), Qt::black), changedUsed.filePath(otherId + "-other.png"));
    EXPECT_FALSE(manager.loadBackground(otherId, changedProject).has_value());
    const Expected<CustomBackground> mismatch =
        manager.restoreBackground(changedUsed.filePath(otherId + "-other.png"), otherId, QStringLiteral("other.png"));
    ASSERT_FALSE(mismatch.hasValue());
    EXPECT_EQ(mismatch.error().code, 4);
    EXPECT_EQ(mismatch.error().message, QStringLiteral("Backup file hash mismatch"));
    const Expected<CustomBackground> absent =
        manager.restoreBackground(changedUsed.filePath(QStringLiteral("none.png")), otherId, QStringLiteral("none.png"));
    ASSERT_FALSE(absent.hasValue());
    EXPECT_EQ(absent.error().code, 3);

    // Only "-thumb" names: nothing to restore.
    const QString thumbOnly = test::freshFolder(QStringLiteral("project"));
    const QDir thumbUsed(QDir(thumbOnly).filePath(ProjectAssetName::usedBackgroundsFolder));
    QDir().mkpath(thumbUsed.path());
    QFile::copy(other, thumbUsed.filePath(otherId + "-logo-thumbnail.png"));
    EXPECT_FALSE(manager.loadBackground(otherId, thumbOnly).has_value());
}

TEST_F(BackgroundManagerTest, ListChangesAreAnnouncedAndOfferedToProjects) {
    BackgroundManager manager(library);
    int changed = 0;
    QObject::connect(&manager, &BackgroundManager::backgroundsChanged, [&] { ++changed; });
    const Expected<CustomBackground> added = addAndWait(manager, image(QStringLiteral("x.png")));
    ASSERT_TRUE(added.hasValue());
    EXPECT_GE(changed, 1);
    const QList<LibraryImageEntry> entries = manager.libraryImageEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, added->id);
    EXPECT_EQ(entries[0].originalPath, added->originalPath);
}
