#include "project/project_assets.h"

#include "log_capture.h"
#include "project_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qv;

namespace {

class ProjectAssetsTest : public qv::test::ProjectStorageTest {
protected:
    void SetUp() override {
        ProjectStorageTest::SetUp();
        project = makeProject(path("Assets.qvrx"), "Assets");
    }
    QString project;
};

// What the input tracker hands over when it stops.
class FixedCursors : public CursorImageSource {
public:
    QList<std::pair<CursorType, QImage>> images;
    QHash<CursorType, CursorInfo> infos;
    QList<std::pair<CursorType, QImage>> allCursorImages() const override { return images; }
    QHash<CursorType, CursorInfo> cursorInfoCache() const override { return infos; }
};

class FixedLibrary : public ImageLibrarySource {
public:
    QList<LibraryImageEntry> entries;
    QList<LibraryImageEntry> libraryImageEntries() const override { return entries; }
};

QImage cursorImage(QRgb colour) {
    QImage image(8, 12, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

CursorInfo arrowInfo() {
    return CursorInfo{CursorType::Kind::Arrow, QPointF(1, 2), QSizeF(8, 12), CursorIdentifier{QPointF(1, 2), 100, 5000}};
}

} // namespace

TEST_F(ProjectAssetsTest, CursorImagesAndTheirDescriptions) {
    FixedCursors cursors;
    cursors.images = {{CursorType::Kind::Arrow, cursorImage(qRgb(255, 0, 0))},
                      {CursorType::Kind::IBeam, cursorImage(qRgb(0, 255, 0))},
                      {CursorType::custom("c_12345"), cursorImage(qRgb(0, 0, 255))},
                      {CursorType::custom("c_../../escape"), cursorImage(qRgb(0, 0, 0))}};
    cursors.infos = {{CursorType::Kind::Arrow, arrowInfo()}};

    test::LogCapture log;
    ASSERT_TRUE(saveCursorImages(project, cursors));
    EXPECT_EQ(QDir(project + "/cursors").entryList(QDir::Files), (QStringList{"arrow.png", "c_12345.png", "iBeam.png"}));
    EXPECT_EQ(QImage(project + "/cursors/iBeam.png").pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_FALSE(QFileInfo::exists(path("escape.png")));
    EXPECT_EQ(log.linesStartingWith("ERROR Skipping cursor image with an unsafe identifier: c_../../escape").size(), 1);

    const QByteArray text = readText(project + "/cursors.json");
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array[0].toObject()["type"].toString(), "arrow");
    EXPECT_LT(text.indexOf("\"hotSpot\""), text.indexOf("\"identifier\""));
    EXPECT_LT(text.indexOf("\"dataLength\""), text.indexOf("\"fullDataHash\""));
    EXPECT_LT(text.indexOf("\"size\""), text.indexOf("\"type\""));

    const Expected<QList<CursorInfo>> loaded = loadCursorInfo(project);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1);
    EXPECT_EQ((*loaded)[0].type, CursorType(CursorType::Kind::Arrow));
    EXPECT_EQ((*loaded)[0].identifier, arrowInfo().identifier);
    EXPECT_EQ(cursorImagePath(project, CursorType::Kind::IBeam), project + "/cursors/iBeam.png");
    EXPECT_FALSE(cursorImagePath(project, CursorType::custom("c_x/../y")));
}

TEST_F(ProjectAssetsTest, NoCursorsGiveAnEmptyList) {
    ASSERT_TRUE(saveCursorImages(project, FixedCursors{}));
    EXPECT_TRUE(QFileInfo(project + "/cursors").isDir());
    EXPECT_EQ(QJsonDocument::fromJson(readText(project + "/cursors.json")), QJsonDocument(QJsonArray{}));
}

TEST_F(ProjectAssetsTest, AnImageThatCannotBeEncodedStopsBeforeTheDescriptions) {
    FixedCursors cursors;
    cursors.images = {{CursorType::Kind::Arrow, QImage()}};
    const Status result = saveCursorImages(project, cursors);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "CursorImage");
    EXPECT_EQ(result.error().code, -1);
    EXPECT_EQ(result.error().message, "Failed to convert cursor image to PNG");
    EXPECT_FALSE(QFileInfo::exists(project + "/cursors.json"));
}

// A file that cannot be read is an error, which the editor names; a description with an unsafe
// identifier is only left out.
TEST_F(ProjectAssetsTest, UnreadableCursorDescriptionsGiveNothing) {
    QJsonObject withoutSize = arrowInfo().toJson();
    withoutSize.remove("size");
    QJsonObject unsafe = arrowInfo().toJson();
    unsafe["type"] = "c_../x";
    const struct {
        const char* name;
        std::optional<QByteArray> contents;
        std::optional<qsizetype> descriptions; // none: an error
    } cases[] = {
        {"missing file", std::nullopt, std::nullopt},
        {"first object lacks size", QJsonDocument(QJsonArray{withoutSize, arrowInfo().toJson()}).toJson(), std::nullopt},
        {"not an array", QByteArray("{}"), std::nullopt},
        {"not JSON", QByteArray("\x5a\x5a\x5a"), std::nullopt},
        {"unsafe identifier skipped", QJsonDocument(QJsonArray{unsafe, arrowInfo().toJson()}).toJson(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(project + "/cursors.json");
        if (c.contents)
            writeText(project + "/cursors.json", *c.contents);
        test::LogCapture log;
        const Expected<QList<CursorInfo>> loaded = loadCursorInfo(project);
        EXPECT_EQ(loaded ? std::optional<qsizetype>(loaded->size()) : std::nullopt, c.descriptions);
        EXPECT_EQ(log.lines().filter(QRegularExpression("^ERROR ")).size(), 1) << log.lines().join('\n').toStdString();
    }
}

TEST_F(ProjectAssetsTest, UsedImageNames) {
    const LibraryImageEntry entry{"a1b2", "my.logo.png", {}, {}};
    EXPECT_EQ(usedImageFileName(entry), "a1b2-my.logo.png");
    EXPECT_EQ(usedWatermarkThumbnailName(entry), "a1b2-my-thumb.logo-thumb.png");
    EXPECT_EQ(usedWatermarkThumbnailName({"a1b2", "logo.png", {}, {}}), "a1b2-logo-thumb.png");
    EXPECT_EQ(usedBackgroundThumbnailName(entry), "a1b2-thumb.png");
}

TEST_F(ProjectAssetsTest, UsedWatermarkIsCopiedOnce) {
    writeText(path("logo.png"), "image");
    writeText(path("logo-thumb.png"), "thumb");
    FixedLibrary library;
    library.entries = {{"other", "x.png", path("x.png"), {}}, {"a1b2", "logo.png", path("logo.png"), path("logo-thumb.png")}};
    const QString copy = project + "/watermarks/used_watermarks/a1b2-logo.png";
    const QString thumbnail = project + "/watermarks/used_watermarks/a1b2-logo-thumb.png";

    ASSERT_TRUE(saveWatermarkData(project, QString("a1b2"), &library));
    EXPECT_EQ(readText(copy), "image");
    EXPECT_EQ(readText(thumbnail), "thumb");

    // An existing copy is left alone; a deleted one comes back.
    writeText(path("logo.png"), "changed");
    ASSERT_TRUE(saveWatermarkData(project, QString("a1b2"), &library));
    EXPECT_EQ(readText(copy), "image");
    QFile::remove(copy);
    ASSERT_TRUE(saveWatermarkData(project, QString("a1b2"), &library));
    EXPECT_EQ(readText(copy), "changed");
    EXPECT_EQ(QDir(project + "/watermarks/used_watermarks").entryList(QDir::Files).size(), 2);

    EXPECT_TRUE(saveWatermarkData(project, std::nullopt, nullptr));

    // Deleted from the library (in another window, say): the project's own copy is enough, a
    // thumbnail alone is not.
    FixedLibrary emptied;
    EXPECT_TRUE(saveWatermarkData(project, QString("a1b2"), &emptied));
    EXPECT_TRUE(saveWatermarkData(project, QString("a1b2"), nullptr));
    QFile::remove(copy);
    const Status thumbnailOnly = saveWatermarkData(project, QString("a1b2"), &emptied);
    ASSERT_FALSE(thumbnailOnly);
    EXPECT_EQ(thumbnailOnly.error().message, "Watermark not found in system library");
    ASSERT_TRUE(saveBackgroundData(project, QString("a1b2"), &library));
    EXPECT_TRUE(saveBackgroundData(project, QString("a1b2"), &emptied));
}

TEST_F(ProjectAssetsTest, UsedImageFailures) {
    writeText(path("bg.png"), "background");
    FixedLibrary library;
    library.entries = {{"bg1", "bg.png", path("bg.png"), path("no-thumbnail.png")},
                       {"bad", "../../outside.png", path("bg.png"), {}},
                       {"lost", "lost.png", path("lost.png"), {}}};

    // A missing thumbnail is skipped without a word.
    test::LogCapture log;
    ASSERT_TRUE(saveBackgroundData(project, QString("bg1"), &library));
    EXPECT_EQ(readText(project + "/backgrounds/used_backgrounds/bg1-bg.png"), "background");
    EXPECT_FALSE(QFileInfo::exists(project + "/backgrounds/used_backgrounds/bg1-thumb.png"));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    const struct {
        const char* name;
        Status result;
        QString domain;
        QString message;
    } cases[] = {
        {"watermark not in library", saveWatermarkData(project, QString("nope"), &library), "WatermarkError",
         "Watermark not found in system library"},
        {"no library", saveWatermarkData(project, QString("nope"), nullptr), "WatermarkError",
         "Watermark not found in system library"},
        {"background not in library", saveBackgroundData(project, QString("nope"), &library), "BackgroundManager",
         "Background not found in system library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error().domain, c.domain);
        EXPECT_EQ(c.result.error().code, 1);
        EXPECT_EQ(c.result.error().message, c.message);
    }
    EXPECT_FALSE(saveBackgroundData(project, QString("bad"), &library));
    EXPECT_FALSE(QFileInfo::exists(path("outside.png")));
    EXPECT_FALSE(saveBackgroundData(project, QString("lost"), &library));
    EXPECT_FALSE(QFileInfo::exists(project + "/backgrounds/used_backgrounds/lost-lost.png"));
    EXPECT_EQ(QDir(project + "/backgrounds/used_backgrounds").entryList(QDir::Files), QStringList{"bg1-bg.png"});
}
