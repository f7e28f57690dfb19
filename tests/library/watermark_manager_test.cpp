#include "library/library_fixture.h"
#include "library/background_manager.h"
#include "library/watermark_manager.h"
#include "project/project_assets.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv;

namespace {

Expected<CustomWatermark> uploadAndWait(WatermarkManager& manager, const QString& path) {
    std::optional<Expected<CustomWatermark>> result;
    manager.uploadWatermark(path, [&](const Expected<CustomWatermark>& done) { result.emplace(done); });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    return result.value_or(Expected<CustomWatermark>(Error{QStringLiteral("test"), 0, QStringLiteral("timed out")}));
}

class WatermarkManagerTest : public ::testing::Test {
protected:
    QString library = test::freshFolder(QStringLiteral("watermarks"));
    QDir sources{test::freshFolder(QStringLiteral("sources"))};
    QString image(const QString& name, QColor color = Qt::blue, QSize size = {200, 100}) {
        return test::writeTestImage(sources.filePath(name), size, color);
    }
    QString metadataPath() const { return QDir(library).filePath(QStringLiteral("metadata.json")); }
    // Three entries with sortOrder 0, 1, 2.
    QStringList addThree(WatermarkManager& manager) {
        QStringList ids;
        for (const auto& [name, color] : {std::pair{"a.png", Qt::red}, {"b.png", Qt::green}, {"c.png", Qt::blue}}) {
            const Expected<CustomWatermark> added = uploadAndWait(manager, image(QString::fromLatin1(name), color));
            EXPECT_TRUE(added.hasValue());
            ids.append(added.hasValue() ? added->id : QString());
        }
        return ids;
    }
    QList<qint64> orders(const WatermarkManager& manager, const QStringList& ids) {
        QList<qint64> result;
        for (const QString& id : ids)
            result.append(manager.watermark(id) ? manager.watermark(id)->sortOrder : -1);
        return result;
    }
    // A project saved with a watermark and a background from this machine's libraries.
    struct SavedProject {
        QString folder;
        CustomWatermark watermark;
        CustomBackground background;
    };
    std::optional<SavedProject> projectSavedWithImages() {
        WatermarkManager watermarks(library);
        BackgroundManager backgrounds(test::freshFolder(QStringLiteral("backgrounds")));
        const Expected<CustomWatermark> watermark = uploadAndWait(watermarks, image(QStringLiteral("mark.v2.png"), Qt::red));
        std::optional<Expected<CustomBackground>> background;
        backgrounds.addBackground(image(QStringLiteral("sky.png"), Qt::cyan), std::nullopt,
                                  [&](const Expected<CustomBackground>& added) { background.emplace(added); });
        if (!test::waitUntil([&] { return background.has_value(); }) || !watermark.hasValue() || !background->hasValue())
            return std::nullopt;
        const QString project = test::freshFolder(QStringLiteral("project"));
        if (!saveWatermarkData(project, watermark->id, &watermarks).ok() ||
            !saveBackgroundData(project, (*background)->id, &backgrounds).ok())
            return std::nullopt;
        return SavedProject{project, *watermark, **background};
    }
};

} // namespace

TEST_F(WatermarkManagerTest, UploadMakesADefaultPlacedEntryAndItsListFile) {
    WatermarkManager manager(library);
    const QString source = image(QStringLiteral("logo.png"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const Expected<CustomWatermark> added = uploadAndWait(manager, source);
    ASSERT_TRUE(added.hasValue()) << added.error().message.toStdString();
    EXPECT_EQ(added->id, test::sha256Hex(source));
    const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("^logo-(\\d+)\\.png$")).match(added->filename);
    ASSERT_TRUE(name.hasMatch()) << added->filename.toStdString();
    EXPECT_GE(name.captured(1).toLongLong(), before);
    EXPECT_EQ(added->position, WatermarkPosition::BottomRight);
    EXPECT_FALSE(added->customPosition.has_value());
    EXPECT_EQ(added->scale, 1.0);
    EXPECT_EQ(added->opacity, 1.0);
    EXPECT_EQ(added->dimensions, QSizeF(200, 100));

    const QJsonObject json = QJsonDocument::fromJson(test::fileBytes(metadataPath())).object();
    EXPECT_EQ(json[QStringLiteral("nextSortOrder")].toInt(), 1);
    EXPECT_TRUE(json[QStringLiteral("lastUpdated")].isDouble());
    const QJsonObject record = json[QStringLiteral("watermarks")].toArray()[0].toObject();
    EXPECT_FALSE(record.contains(QStringLiteral("customPosition"))); // never a null
    EXPECT_EQ(record[QStringLiteral("position")].toString(), QStringLiteral("bottomRight"));
    // Seconds since 2001: a date of this decade is above 7e8.
    EXPECT_GT(record[QStringLiteral("uploadDate")].toDouble(), 7e8);

    const Expected<CustomWatermark> again = uploadAndWait(manager, source);
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(again->filename, added->filename);
    EXPECT_EQ(manager.watermarks().size(), 1);
}

TEST_F(WatermarkManagerTest, DeletionClosesTheGapInTheOrder) {
    WatermarkManager manager(library);
    const QStringList ids = addThree(manager);
    const QString middleFile = manager.watermark(ids[1])->originalPath;
    ASSERT_TRUE(manager.deleteWatermark(ids[1]).ok());
    EXPECT_FALSE(QFile::exists(middleFile));
    EXPECT_EQ(orders(manager, {ids[0], ids[2]}), (QList<qint64>{0, 1}));
    EXPECT_EQ(manager.nextSortOrder(), 2);
    // Files already gone do not stop a deletion.
    QFile::remove(manager.watermark(ids[0])->originalPath);
    QFile::remove(manager.watermark(ids[0])->thumbnailPath);
    EXPECT_TRUE(manager.deleteWatermark(ids[0]).ok());
    const Status unknown = manager.deleteWatermark(QStringLiteral("abc"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, QStringLiteral("Watermark with id abc not found"));
}

TEST_F(WatermarkManagerTest, ReorderChecksTheWholeListFirst) {
    WatermarkManager manager(library);
    const QStringList ids = addThree(manager);
    const QByteArray before = test::fileBytes(metadataPath());
    struct Case {
        QStringList order;
        QString message;
    };
    const QList<Case> refused{
        {{ids[0], ids[1]}, QStringLiteral("Reorder array count doesn't match watermarks count")},
        {{ids[0], ids[1], QStringLiteral("zzz")}, QStringLiteral("Watermark with id zzz not found")},
    };
    for (const Case& c : refused) {
        const Status status = manager.reorderWatermarks(c.order);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message, c.message);
        EXPECT_EQ(orders(manager, ids), (QList<qint64>{0, 1, 2}));
    }
    EXPECT_EQ(test::fileBytes(metadataPath()), before);
    ASSERT_TRUE(manager.reorderWatermarks({ids[2], ids[0], ids[1]}).ok());
    EXPECT_EQ(orders(manager, ids), (QList<qint64>{1, 2, 0}));
    QStringList sorted;
    for (const CustomWatermark& watermark : manager.sortedWatermarks())
        sorted.append(watermark.id);
    EXPECT_EQ(sorted, (QStringList{ids[2], ids[0], ids[1]}));
    WatermarkManager reloaded(library);
    EXPECT_EQ(orders(reloaded, ids), (QList<qint64>{1, 2, 0}));
}

TEST_F(WatermarkManagerTest, UpdateKeepsAnEarlierCustomPoint) {
    WatermarkManager manager(library);
    const QString id = uploadAndWait(manager, image(QStringLiteral("l.png")))->id;
    ASSERT_TRUE(manager.updateWatermark(id, WatermarkPosition::Custom, QPointF(0.25, 0.75), 2.0, 0.4).ok());
    ASSERT_TRUE(manager.updateWatermark(id, WatermarkPosition::TopLeft, std::nullopt, std::nullopt, std::nullopt).ok());
    WatermarkManager reloaded(library);
    const std::optional<CustomWatermark> entry = reloaded.watermark(id);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->position, WatermarkPosition::TopLeft);
    EXPECT_EQ(entry->customPosition, QPointF(0.25, 0.75));
    EXPECT_EQ(entry->scale, 2.0);
    EXPECT_EQ(entry->opacity, 0.4);
    EXPECT_FALSE(manager.updateWatermark(QStringLiteral("nope"), WatermarkPosition::Custom, {}, {}, {}).ok());
}

TEST_F(WatermarkManagerTest, UnreadableListsLoadEmptyAndAreSetAside) {
    auto record = [](const QString& position, bool withSortOrder) {
        QJsonObject json{{"id", "x"},
                         {"filename", "f.png"},
                         {"originalPath", "file:///tmp/x.png"},
                         {"thumbnailPath", "file:///tmp/x-thumb.png"},
                         {"uploadDate", 7.5e8},
                         {"fileSize", 10},
                         {"dimensions", QJsonArray{10, 10}},
                         {"position", position},
                         {"scale", 1},
                         {"opacity", 1}};
        if (withSortOrder)
            json.insert("sortOrder", 0);
        return QJsonDocument(QJsonObject{{"watermarks", QJsonArray{json}}, {"nextSortOrder", 1}, {"lastUpdated", 7.5e8}})
            .toJson(QJsonDocument::Compact);
    };
    struct Case {
        QByteArray content;
        int entries;
    };
    const QList<Case> cases{
        {record(QStringLiteral("bottomRight"), true), 1},
        {record(QStringLiteral("bottomright"), true), 0}, // a misspelt corner
        {record(QStringLiteral("topLeft"), false), 0},
        {"{\"watermarks\":[", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        library = test::freshFolder(QStringLiteral("wm-load"));
        QFile file(metadataPath());
        file.open(QIODevice::WriteOnly);
        file.write(c.content);
        file.close();
        WatermarkManager manager(library);
        EXPECT_EQ(manager.watermarks().size(), c.entries);
        EXPECT_EQ(QFile::exists(metadataPath() + ".damaged"), c.entries == 0);
        if (c.entries == 1) {
            EXPECT_FALSE(manager.watermarks()[0].customPosition.has_value());
        }
    }
}

TEST_F(WatermarkManagerTest, RestoresAProjectCopyAndReusesAMatchingStoredFile) {
    const QString source = image(QStringLiteral("brand.png"), Qt::darkGreen);
    const QString id = test::sha256Hex(source);
    const QString project = test::freshFolder(QStringLiteral("project"));
    const QDir used(QDir(project).filePath(ProjectAssetName::usedWatermarksFolder));
    QDir().mkpath(used.path());
    QFile::copy(source, used.filePath(id + "-brand-1.png"));
    test::writeTestImage(used.filePath(id + "-brand-1-thumb.png"), QSize(8, 8), Qt::red);

    // The list was lost but the image stayed in "originals".
    QDir().mkpath(library + "/originals");
    QFile::copy(source, library + "/originals/" + id + "-brand-1.png");

    WatermarkManager manager(library);
    const std::optional<CustomWatermark> restored = manager.loadWatermark(id, project);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->filename, QStringLiteral("brand-1.png"));
    EXPECT_EQ(restored->position, WatermarkPosition::BottomRight);
    EXPECT_EQ(test::fileBytes(restored->originalPath), test::fileBytes(source));
    EXPECT_EQ(QImage(restored->thumbnailPath).size(), QSize(256, 128));

    // A stored file of the same name whose content is not the image is replaced by the copy.
    const QString library2 = test::freshFolder(QStringLiteral("watermarks"));
    QDir().mkpath(library2 + "/originals");
    test::writeTestImage(library2 + "/originals/" + id + "-brand-1.png", QSize(5, 5), Qt::black);
    WatermarkManager second(library2);
    const std::optional<CustomWatermark> replaced = second.loadWatermark(id, project);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(test::sha256Hex(replaced->originalPath), id);

    // A changed copy is not imported.
    const QString tampered = used.filePath(QStringLiteral("tampered.png"));
    test::writeTestImage(tampered, QSize(9, 9));
    const Expected<CustomWatermark> mismatch = manager.restoreWatermark(tampered, QString(64, 'a'), QStringLiteral("t.png"));
    ASSERT_FALSE(mismatch.hasValue());
    EXPECT_EQ(mismatch.error().message, QStringLiteral("Backup file hash doesn't match expected ID"));
    // A project without copies gives nothing.
    EXPECT_FALSE(manager.loadWatermark(QString(64, 'b'), test::freshFolder(QStringLiteral("empty"))).has_value());
}

TEST_F(WatermarkManagerTest, AProjectSavedWithItsImagesRestoresThemIntoAnEmptyLibrary) {
    const std::optional<SavedProject> saved = projectSavedWithImages();
    ASSERT_TRUE(saved);

    // Another machine: both libraries are empty.
    WatermarkManager otherWatermarks(test::freshFolder(QStringLiteral("watermarks")));
    BackgroundManager otherBackgrounds(test::freshFolder(QStringLiteral("backgrounds")));
    const std::optional<CustomWatermark> restoredWatermark = otherWatermarks.loadWatermark(saved->watermark.id, saved->folder);
    ASSERT_TRUE(restoredWatermark.has_value());
    EXPECT_EQ(restoredWatermark->filename, saved->watermark.filename);
    EXPECT_EQ(test::sha256Hex(restoredWatermark->originalPath), saved->watermark.id);
    const std::optional<CustomBackground> restoredBackground = otherBackgrounds.loadBackground(saved->background.id, saved->folder);
    ASSERT_TRUE(restoredBackground.has_value());
    EXPECT_EQ(restoredBackground->filename, saved->background.filename);
}

// Editor and export scenes are built on workers and may each restore the same missing image:
// the lists are changed on the main thread only, so the image is listed once.
TEST_F(WatermarkManagerTest, ScenesOnWorkersRestoreAnImageOnceOnTheMainThread) {
    const std::optional<SavedProject> saved = projectSavedWithImages();
    ASSERT_TRUE(saved);

    WatermarkManager otherWatermarks(test::freshFolder(QStringLiteral("watermarks")));
    BackgroundManager otherBackgrounds(test::freshFolder(QStringLiteral("backgrounds")));
    QList<QThread*> changedOn;
    QObject::connect(&otherWatermarks, &WatermarkManager::watermarksChanged, &otherWatermarks,
                     [&] { changedOn.append(QThread::currentThread()); }, Qt::DirectConnection);
    QObject::connect(&otherBackgrounds, &BackgroundManager::backgroundsChanged, &otherBackgrounds,
                     [&] { changedOn.append(QThread::currentThread()); }, Qt::DirectConnection);
    constexpr int sceneCount = 4;
    std::atomic<int> finished = 0;
    std::atomic<int> found = 0;
    std::vector<std::thread> scenes;
    for (int i = 0; i < sceneCount; ++i)
        scenes.emplace_back([&] {
            if (const auto entry = otherWatermarks.loadWatermark(saved->watermark.id, saved->folder); entry && entry->id == saved->watermark.id)
                ++found;
            if (const auto entry = otherBackgrounds.loadBackground(saved->background.id, saved->folder);
                entry && entry->id == saved->background.id)
                ++found;
            ++finished;
        });
    const bool done = test::waitUntil([&] { return finished == sceneCount; }, std::chrono::seconds(30));
    for (std::thread& scene : scenes)
        scene.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(found, 2 * sceneCount);
    EXPECT_EQ(otherWatermarks.watermarks().size(), 1);
    EXPECT_EQ(otherBackgrounds.backgrounds().size(), 1);
    ASSERT_FALSE(changedOn.isEmpty());
    for (QThread* thread : changedOn)
        EXPECT_EQ(thread, QThread::currentThread());
}
