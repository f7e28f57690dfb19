#include "base/atomic_file.h"
#include "base/json_reader.h"
#include "base/json_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

JsonObjectReader object(const char* json) {
    return parseJsonObject(QByteArray(json), QStringLiteral("root"));
}

// Runs the read and returns the failing path, or "" when it succeeded.
template <class F>
QString failingPath(F&& read) {
    try {
        read();
    } catch (const JsonDecodeError& error) {
        return error.path();
    }
    return {};
}

} // namespace

TEST(JsonReader, StrictTypesAndPaths) {
    const auto r = object(R"({"n": 2, "f": 2.5, "s": "x", "b": true, "nul": null, "o": {"list": [1, "two"]}})");
    EXPECT_EQ(r.requiredDouble("n"), 2.0);      // integers are read as doubles
    EXPECT_EQ(r.requiredInt64("n"), 2);
    EXPECT_EQ(failingPath([&] { r.requiredInt64("f"); }), "root.f");
    EXPECT_EQ(failingPath([&] { r.requiredString("n"); }), "root.n");
    EXPECT_EQ(failingPath([&] { r.requiredDouble("s"); }), "root.s");
    EXPECT_EQ(failingPath([&] { r.requiredBool("missing"); }), "root.missing");
    EXPECT_EQ(failingPath([&] { r.requiredBool("nul"); }), "root.nul");
    EXPECT_FALSE(r.optionalBool("nul").has_value());
    EXPECT_FALSE(r.optionalBool("missing").has_value());
    EXPECT_EQ(failingPath([&] { r.optionalBool("n"); }), "root.n"); // present but mistyped still fails
    EXPECT_EQ(failingPath([&] {
                  r.requiredObject("o").required("list").toList<double>(
                      [](const JsonValueReader& v) { return v.toDouble(); });
              }),
              "root.o.list[1]");
}

TEST(JsonReader, FloatRangeAndSyntax) {
    EXPECT_EQ(failingPath([] { object(R"({"f": 1e300})").requiredFloat("f"); }), "root.f");
    EXPECT_FLOAT_EQ(object(R"({"f": 0.25})").requiredFloat("f"), 0.25f);
    EXPECT_THROW(parseJsonObject("{ not json"), JsonDecodeError);
    EXPECT_THROW(parseJsonObject("[1, 2]"), JsonDecodeError);
}

TEST(JsonReader, ArrayDocuments) {
    EXPECT_EQ(parseJsonArray("[1, 2]"), (QJsonArray{1, 2}));
    EXPECT_THROW(parseJsonArray("[1, "), JsonDecodeError);
    EXPECT_EQ(failingPath([] { parseJsonArray(R"({"a": 1})", "root"); }), "root");
}

TEST(JsonWriter, FloatsWriteTheirShortestFormAndNonFiniteFails) {
    EXPECT_EQ(shortestDoubleOf(0.3f), 0.3);
    EXPECT_EQ(float(shortestDoubleOf(0.1f + 0.2f)), 0.1f + 0.2f);
    JsonObjectWriter writer(QStringLiteral("scene"));
    EXPECT_THROW(writer.number("x", std::numeric_limits<double>::quiet_NaN()), JsonEncodeError);
    EXPECT_THROW(writer.floatNumber("y", std::numeric_limits<float>::infinity()), JsonEncodeError);
    try {
        writer.number("z", INFINITY);
    } catch (const JsonEncodeError& error) {
        EXPECT_EQ(error.path(), "scene.z");
    }
}

TEST(AtomicFile, ReplacesWholeFileAndKeepsOldOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.json");
    ASSERT_TRUE(writeFileAtomically(path, "first").ok());
    ASSERT_TRUE(writeFileAtomically(path, "second").ok());
    EXPECT_EQ(*readWholeFile(path), "second");

    // A target in a folder that does not exist fails with a message naming the path.
    const Status failed = writeFileAtomically(dir.filePath("missing/data.json"), "x");
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains("missing/data.json"));
    EXPECT_FALSE(readWholeFile(dir.filePath("nothing")).hasValue());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.json"}); // no temporary left behind
}

// On a full disk the write fails and the good file stays whole, whether the new contents are
// smaller than a write buffer (failing only when flushed) or larger.
TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysSo) {
    const test::SmallDisk disk(1);
    if (disk.path().isEmpty())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << disk.why().toStdString() << "); it needs root";
    const QString path = QDir(disk.path()).filePath("data.json");
    ASSERT_TRUE(writeFileAtomically(path, "good").ok());
    disk.fill("filler");
    for (const qsizetype size : {qsizetype(100), qsizetype(200 * 1024)}) {
        const Status written = writeFileAtomically(path, QByteArray(size, 'n'));
        ASSERT_FALSE(written.ok()) << size;
        EXPECT_TRUE(written.error().message.contains("data.json")) << written.error().message.toStdString();
        EXPECT_EQ(*readWholeFile(path), "good") << size;
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), (QStringList{"data.json", "filler"})) << size;
    }
}
