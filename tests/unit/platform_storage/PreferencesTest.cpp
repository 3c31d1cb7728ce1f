// Preferences: typed values, the absent and wrong-type rules, and durability against a killed process.
#include "platform/storage/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vk {
namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("preferences.cbor")); }

    QTemporaryDir dir;
};

TEST_F(PreferencesTest, EachTypeRoundTripsThroughTheFile)
{
    const QDateTime when
        = QDateTime::fromString(QStringLiteral("2025-06-10T12:34:56.789Z"), Qt::ISODateWithMs);
    const QByteArray archive("\x00\x01\xff archive", 11);
    {
        Preferences prefs(path());
        prefs.setBool(QStringLiteral("isLoggedIn005"), true);
        prefs.setInteger(QStringLiteral("verveCounter001"), 5'000'000'000LL);
        prefs.setFloat(QStringLiteral("searchDistance001"), 42.5);
        prefs.setText(QStringLiteral("username001"), QStringLiteral("Åse Ørnebakk"));
        prefs.setText(QStringLiteral("emptyText"), QString());
        prefs.setDate(QStringLiteral("updateDate002"), when);
        prefs.setData(QStringLiteral("myUser001"), archive);
        ASSERT_TRUE(prefs.flush());
    }
    const Preferences loaded(path());
    EXPECT_TRUE(loaded.boolValue(QStringLiteral("isLoggedIn005")));
    EXPECT_EQ(loaded.integerValue(QStringLiteral("verveCounter001")), 5'000'000'000LL);
    EXPECT_DOUBLE_EQ(loaded.floatValue(QStringLiteral("searchDistance001")), 42.5);
    EXPECT_EQ(loaded.textValue(QStringLiteral("username001")), QStringLiteral("Åse Ørnebakk"));
    EXPECT_EQ(loaded.textValue(QStringLiteral("emptyText")), QString());
    ASSERT_TRUE(loaded.dateValue(QStringLiteral("updateDate002")));
    EXPECT_EQ(*loaded.dateValue(QStringLiteral("updateDate002")), when);
    EXPECT_EQ(loaded.dataValue(QStringLiteral("myUser001")), archive);
    EXPECT_EQ(loaded.keys().size(), 7);
}

TEST_F(PreferencesTest, AbsentAndWrongTypedValuesReadAsAbsent)
{
    Preferences prefs;
    prefs.setText(QStringLiteral("text"), QStringLiteral("1"));
    prefs.setInteger(QStringLiteral("integer"), 1);
    prefs.setFloat(QStringLiteral("float"), 1.0);
    prefs.setBool(QStringLiteral("bool"), true);

    for (const QString &key : { QStringLiteral("missing"), QStringLiteral("text"), QStringLiteral("float") })
        EXPECT_EQ(prefs.integerValue(key), 0) << key.toStdString();
    for (const QString &key :
        { QStringLiteral("missing"), QStringLiteral("text"), QStringLiteral("integer") })
        EXPECT_FALSE(prefs.boolValue(key)) << key.toStdString();
    for (const QString &key :
        { QStringLiteral("missing"), QStringLiteral("integer"), QStringLiteral("bool") })
        EXPECT_EQ(prefs.floatValue(key), 0.0) << key.toStdString();
    for (const QString &key :
        { QStringLiteral("missing"), QStringLiteral("integer"), QStringLiteral("bool") }) {
        EXPECT_FALSE(prefs.textValue(key)) << key.toStdString();
        EXPECT_FALSE(prefs.dateValue(key)) << key.toStdString();
        EXPECT_FALSE(prefs.dataValue(key)) << key.toStdString();
    }
    EXPECT_TRUE(prefs.contains(QStringLiteral("text")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("missing")));
}

TEST_F(PreferencesTest, RemoveAndRemoveAllEmptyTheStoreOnDisk)
{
    Preferences prefs(path());
    prefs.setBool(QStringLiteral("a"), true);
    prefs.setText(QStringLiteral("b"), QStringLiteral("x"));
    prefs.remove(QStringLiteral("a"));
    EXPECT_EQ(prefs.keys(), QStringList { QStringLiteral("b") });
    prefs.removeAll();
    EXPECT_TRUE(prefs.keys().isEmpty());
    ASSERT_TRUE(prefs.flush());
    EXPECT_TRUE(Preferences(path()).keys().isEmpty());
}

TEST_F(PreferencesTest, DamagedFileLoadsAsEmptyAndIsReplacedAtTheNextFlush)
{
    for (const QByteArray &junk :
        { QByteArray("\xa3\x61", 2), QByteArray("not cbor at all"), QByteArray("\x01", 1) }) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(junk);
        file.close();
        Preferences prefs(path());
        EXPECT_TRUE(prefs.keys().isEmpty());
        prefs.setBool(QStringLiteral("ok"), true);
        ASSERT_TRUE(prefs.flush());
        EXPECT_TRUE(Preferences(path()).boolValue(QStringLiteral("ok")));
    }
}

TEST_F(PreferencesTest, TheFileIsTheOwnersAloneWhateverTheUmaskOrTheOldFile)
{
    const mode_t umaskBefore = ::umask(022);
    {
        Preferences earlier(path());
        earlier.setBool(QStringLiteral("isLoggedIn005"), true);
        ASSERT_TRUE(earlier.flush());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    Preferences prefs(path());
    prefs.setText(QStringLiteral("myToken001"), QStringLiteral("secret"));
    ASSERT_TRUE(prefs.flush());
    ::umask(umaskBefore);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// The child side of the kill test: writes and flushes without end, reporting each completed flush.
TEST(PreferencesChild, DISABLED_WritesAndFlushesUntilKilled)
{
    const QString file = qEnvironmentVariable("VK_PREFERENCES_CHILD_FILE");
    ASSERT_FALSE(file.isEmpty());
    Preferences prefs(file);
    for (qint64 round = 1;; ++round) {
        prefs.setInteger(QStringLiteral("round"), round);
        prefs.setText(QStringLiteral("roundText"), QString::number(round));
        prefs.setData(QStringLiteral("blob"), QByteArray(256 * 1024, char('a' + round % 26)));
        ASSERT_TRUE(prefs.flush());
        std::printf("flushed %lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
}

TEST_F(PreferencesTest, ProcessKilledWhileWritingLeavesTheLastFlushedState)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VK_PREFERENCES_CHILD_FILE"), path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=PreferencesChild.DISABLED_WritesAndFlushesUntilKilled") });
        ASSERT_TRUE(child.waitForStarted());

        // Let it get well into its run, then kill it at an arbitrary moment between or inside flushes.
        const qint64 target = 20 + QRandomGenerator::global()->bounded(40);
        qint64 lastReported = 0;
        QByteArray output;
        while (lastReported < target && child.state() == QProcess::Running) {
            child.waitForReadyRead(2000);
            output += child.readAllStandardOutput();
            const qsizetype at = output.lastIndexOf("flushed ");
            if (at >= 0)
                lastReported = output.mid(at + 8, output.indexOf('\n', at) - at - 8).toLongLong();
        }
        ASSERT_GE(lastReported, target) << output.toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());

        const Preferences survivor(path());
        const qint64 round = survivor.integerValue(QStringLiteral("round"));
        EXPECT_GE(round, lastReported) << "a flushed value was lost";
        EXPECT_EQ(survivor.textValue(QStringLiteral("roundText")), QString::number(round));
        EXPECT_EQ(survivor.dataValue(QStringLiteral("blob")), QByteArray(256 * 1024, char('a' + round % 26)));
    }
}

} // namespace
} // namespace vk
