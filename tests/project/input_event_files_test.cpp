#include "project/input_event_files.h"

#include "base/atomic_file.h"
#include "log_capture.h"
#include "project/video_config.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace qv;

namespace {

const QByteArray expectedMouseFile = R"([
  {
    "cursorType" : "arrow",
    "eventType" : "leftMouseDown",
    "position" : {
      "x" : 10,
      "y" : 20.25
    },
    "timestamp" : 0.5
  },
  {
    "cursorType" : "c_2024",
    "eventType" : "mouseMoved",
    "position" : {
      "x" : 1919.3333333333333,
      "y" : 1080
    },
    "timestamp" : 1.000000001
  }
])";

const QByteArray expectedKeyboardFile = R"([
  {
    "characters" : "a\/\"\\\r\u001b",
    "isPressed" : true,
    "keyCode" : 36,
    "position" : {
      "x" : 0,
      "y" : -12.5
    },
    "timestamp" : 3
  },
  {
    "characters" : "",
    "isPressed" : false,
    "keyCode" : -1,
    "position" : {
      "x" : 0.1,
      "y" : 1e-07
    },
    "timestamp" : 3.25
  }
])";

std::vector<RecordedMouseEvent> mouseEvents() {
    return {{0.5, QPointF(10, 20.25), "leftMouseDown", CursorType::Kind::Arrow},
            {1.000000001, QPointF(5758.0 / 3, 1080), "mouseMoved", CursorType::custom("c_2024")}};
}

std::vector<RecordedKeyboardEvent> keyboardEvents() {
    return {{3, 36, QStringLiteral("a/\"\\\r\x1b"), true, QPointF(0, -12.5)},
            {3.25, -1, QString(), false, QPointF(0.1, 1e-7)}};
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFileAtomically(path, contents));
    return path;
}

} // namespace

TEST(InputEventFiles, ExactLayout) {
    EXPECT_EQ(encodeMouseEvents(mouseEvents()), expectedMouseFile);
    EXPECT_EQ(encodeKeyboardEvents(keyboardEvents()), expectedKeyboardFile);
    EXPECT_EQ(encodeMouseEvents({}), QByteArray("[\n\n]"));
    EXPECT_EQ(encodeKeyboardEvents({}), QByteArray("[\n\n]"));
}

TEST(InputEventFiles, SavedFilesReadBackExactly) {
    QTemporaryDir dir;
    ASSERT_TRUE(saveMouseEvents(dir.path(), mouseEvents()));
    ASSERT_TRUE(saveKeyboardEvents(dir.path(), keyboardEvents()));
    const auto mouse = readMouseEvents(dir.filePath(RecordedFileName::mouseData));
    const auto keys = readKeyboardEvents(dir.filePath(RecordedFileName::keyboardData));
    ASSERT_TRUE(mouse && keys);
    EXPECT_EQ(*mouse, mouseEvents());
    EXPECT_EQ(*keys, keyboardEvents());
    EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::mouseData)), expectedMouseFile);
}

TEST(InputEventFiles, ANonFiniteNumberDropsOnlyItsRecord) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<RecordedMouseEvent> events = mouseEvents();
    events.insert(events.begin() + 1, {nan, QPointF(1, 1), "mouseMoved", CursorType::Kind::Arrow});
    events.push_back({4, QPointF(infinity, 1), "mouseMoved", CursorType::Kind::Arrow});
    EXPECT_EQ(encodeMouseEvents(events), expectedMouseFile);

    std::vector<RecordedKeyboardEvent> keys = keyboardEvents();
    keys.push_back({5, 1, "x", true, QPointF(0, -infinity)});
    EXPECT_EQ(encodeKeyboardEvents(keys), expectedKeyboardFile);

    // The saved count is what the file holds.
    QTemporaryDir dir;
    test::LogCapture log;
    ASSERT_TRUE(saveMouseEvents(dir.path(), events));
    ASSERT_TRUE(saveKeyboardEvents(dir.path(), keys));
    EXPECT_EQ(log.linesStartingWith("INFO Saved "),
              QStringList({"INFO Saved 2 mouse events", "INFO Saved 2 keyboard events"}));
}

TEST(InputEventFiles, SavingReplacesTheWholeFileOrFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(saveMouseEvents(dir.path(), mouseEvents()));
    ASSERT_TRUE(saveMouseEvents(dir.path(), {}));
    EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::mouseData)), QByteArray("[\n\n]"));
    const Status failed = saveKeyboardEvents(dir.filePath("missing/folder"), keyboardEvents());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description().contains("missing/folder"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST(InputEventFiles, ReadersSkipBadRecordsAndRefuseBadFiles) {
    QTemporaryDir dir;
    const QString mixed = writeFile(dir, "mixed.json", R"([
        {"cursorType": "Cursor", "eventType": "mouseMoved", "position": {"x": 1, "y": 2}, "timestamp": 0.5, "extra": 1},
        {"eventType": "mouseMoved", "position": {"x": 1, "y": 2}, "timestamp": 0.5},
        {"cursorType": "arrow", "eventType": "mouseMoved", "position": {"x": "1", "y": 2}, "timestamp": 0.5},
        {"cursorType": "c_77", "eventType": "rightMouseDragged", "position": {"x": 3, "y": 4}, "timestamp": 7},
        42
    ])");
    const auto events = readMouseEvents(mixed);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ((*events)[0].cursorType, CursorType(CursorType::Kind::Other));
    EXPECT_EQ((*events)[1].cursorType.rawValue(), "c_77");
    EXPECT_EQ((*events)[1].eventType, "rightMouseDragged");

    const auto keys = readKeyboardEvents(writeFile(dir, "keys.json", R"([
        {"characters": "a", "isPressed": true, "keyCode": 1.5, "position": {"x": 0, "y": 0}, "timestamp": 1},
        {"characters": "b", "isPressed": false, "keyCode": 11, "position": {"x": 0, "y": 0}, "timestamp": 2}
    ])"));
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ(keys->front().characters, "b");

    EXPECT_FALSE(readMouseEvents(dir.filePath("absent.json")));
    EXPECT_FALSE(readMouseEvents(writeFile(dir, "object.json", R"({"events": []})")));
    EXPECT_FALSE(readKeyboardEvents(writeFile(dir, "broken.json", "[{")));
}

// What a killed recording journalled becomes the files its stop would have written: records
// appended as they came, one compact line each, a non-finite one left out and the last line
// torn by the end of the process.
TEST(InputEventFiles, AJournalLeftBehindBecomesTheFilesTheStopWouldHaveWritten) {
    QTemporaryDir dir;
    const auto none = recoverInputEventFiles(dir.path());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(RecordedFileName::mouseData)));

    const QString mouseJournal = dir.filePath(InputEventJournal::mouseFileName);
    const QString keyboardJournal = dir.filePath(InputEventJournal::keyboardFileName);
    {
        auto journal = InputEventJournal::create(dir.path());
        ASSERT_TRUE(journal) << journal.error().message.toStdString();
        const std::vector<RecordedMouseEvent> mouse = mouseEvents();
        ASSERT_TRUE((*journal)->append({mouse[0]}, {}));
        EXPECT_EQ(*readWholeFile(mouseJournal),
                  QByteArray(R"({"cursorType":"arrow","eventType":"leftMouseDown","position":{"x":10,"y":20.25},"timestamp":0.5})"
                             "\n"));
        const RecordedMouseEvent notFinite{std::numeric_limits<double>::quiet_NaN(), QPointF(1, 1), "mouseMoved",
                                           CursorType::Kind::Arrow};
        ASSERT_TRUE((*journal)->append({notFinite, mouse[1]}, keyboardEvents()));
    } // killed: the journal stays
    QFile torn(mouseJournal);
    ASSERT_TRUE(torn.open(QIODevice::Append));
    torn.write(R"({"cursorType":"arrow","eventType":"mouseMo)");
    torn.close();

    const auto written = recoverInputEventFiles(dir.path());
    ASSERT_TRUE(written) << written.error().message.toStdString();
    EXPECT_EQ(*written, (QStringList{dir.filePath(RecordedFileName::mouseData), dir.filePath(RecordedFileName::keyboardData)}));
    EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::mouseData)), expectedMouseFile);
    EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::keyboardData)), expectedKeyboardFile);
    EXPECT_FALSE(QFileInfo::exists(mouseJournal));
    EXPECT_FALSE(QFileInfo::exists(keyboardJournal));

    // The next recording's journal starts empty; once removed, the files are left as they are.
    auto next = InputEventJournal::create(dir.path());
    ASSERT_TRUE(next);
    EXPECT_EQ(*readWholeFile(mouseJournal), QByteArray());
    (*next)->remove();
    EXPECT_FALSE(QFileInfo::exists(mouseJournal));
    EXPECT_TRUE(recoverInputEventFiles(dir.path())->isEmpty());
    EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::mouseData)), expectedMouseFile);
}

// At the next start an event file that does not read (the stop found the disk full, or was
// killed while writing) is written from the journal; one that reads is the stop's and stays.
TEST(InputEventFiles, TheNextStartRebuildsTheEventFilesThatDoNotReadFromTheJournal) {
    struct Case {
        const char* name;
        std::optional<QByteArray> mouseFile;
        bool rebuilt;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"empty", QByteArray(), true},
        {"cut short", expectedMouseFile.left(expectedMouseFile.size() / 2), true},
        {"whole", QByteArray("[\n]"), false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        {
            auto journal = InputEventJournal::create(dir.path());
            ASSERT_TRUE(journal);
            ASSERT_TRUE((*journal)->append(mouseEvents(), keyboardEvents()));
        }
        const QString mouseFile = dir.filePath(RecordedFileName::mouseData);
        if (c.mouseFile)
            ASSERT_TRUE(writeFileAtomically(mouseFile, *c.mouseFile));
        ASSERT_TRUE(writeFileAtomically(dir.filePath(RecordedFileName::keyboardData), expectedKeyboardFile));

        const auto written = recoverInputEventFiles(dir.path());
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(*written, c.rebuilt ? QStringList{mouseFile} : QStringList()) << c.name;
        EXPECT_EQ(*readWholeFile(mouseFile), c.rebuilt ? expectedMouseFile : *c.mouseFile) << c.name;
        EXPECT_EQ(*readWholeFile(dir.filePath(RecordedFileName::keyboardData)), expectedKeyboardFile) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(InputEventJournal::mouseFileName))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(InputEventJournal::keyboardFileName))) << c.name;
    }
}

// A minute of busy input journalled as it comes, then the video takes the rest of the disk: the
// journal still takes records, and the space it held takes the event files and cursor images.
TEST(InputEventFiles, TheJournalHoldsTheSpaceOfTheFilesOnADiskThatFills) {
    const test::SmallDisk disk(8);
    if (disk.path().isEmpty())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << disk.why().toStdString() << "); it needs root";
    auto journal = InputEventJournal::create(disk.path());
    ASSERT_TRUE(journal) << journal.error().message.toStdString();
    std::vector<RecordedMouseEvent> mouse;
    std::vector<RecordedKeyboardEvent> keys;
    const auto record = [&](int second) {
        std::vector<RecordedMouseEvent> newMouse;
        for (int i = 0; i < 120; ++i)
            newMouse.push_back({second + i / 120.0, QPointF(i * 13.7, second * 3.3), "mouseMoved", CursorType::Kind::Arrow});
        const std::vector<RecordedKeyboardEvent> newKeys{{second + 0.5, 38, "a", true, QPointF(100, 200)}};
        EXPECT_TRUE((*journal)->append(newMouse, newKeys)) << second;
        mouse.insert(mouse.end(), newMouse.begin(), newMouse.end());
        keys.insert(keys.end(), newKeys.begin(), newKeys.end());
    };
    for (int second = 0; second < 60; ++second)
        record(second);
    disk.fill(QStringLiteral("video"));
    ASSERT_LT(disk.freeBytes(), 64 * 1024);
    record(60);

    (*journal)->releaseReserve();
    ASSERT_TRUE(saveMouseEvents(disk.path(), mouse));
    ASSERT_TRUE(saveKeyboardEvents(disk.path(), keys));
    // The standard cursors' images and their descriptions take well under this.
    ASSERT_TRUE(writeFileAtomically(QDir(disk.path()).filePath(QStringLiteral("cursors.json")), QByteArray(256 * 1024, ' ')));
    EXPECT_EQ(*readMouseEvents(QDir(disk.path()).filePath(RecordedFileName::mouseData)), mouse);
    EXPECT_EQ(*readKeyboardEvents(QDir(disk.path()).filePath(RecordedFileName::keyboardData)), keys);
}
