// The store survives a process killed at any moment: a child writes the archived lists and preferences in
// a loop and is killed with SIGKILL at random moments; every time, the store loads and holds at least the
// last round the child reported flushed.
#include "writer/StoreRound.h"

#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "platform/storage/Preferences.h"
#include "support/WaitFor.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace vk {
namespace {

// How many kills a run makes: VAKONETT_STORE_KILLS, or 1,000.
int killCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("VAKONETT_STORE_KILLS", &ok);
    return ok && count > 0 ? count : 1000;
}

// The last round the child reported flushed, or `fallback` when it reported none.
qint64 lastFlushed(const QByteArray &output, qint64 fallback)
{
    qint64 last = fallback;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("flushed "))
            last = line.mid(8).toLongLong();
    }
    return last;
}

struct Restored
{
    bool readable = false;
    qint64 counter = 0, likes = 0, dislikes = 0, matches = 0, gallery = 0;
};

// Reads the store as the app's start-up does, and tells apart a damaged file (which the app would
// silently read as empty, losing everything) from a good one.
Restored restore(const QString &file)
{
    Restored r;
    QFile raw(file);
    if (raw.exists()) {
        if (!raw.open(QIODevice::ReadOnly))
            return r;
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(raw.readAll(), &error);
        if (error.error != QCborError::NoError || !value.isMap())
            return r;
    }
    r.readable = true;
    Preferences prefs(file);
    MemberLists member;
    Persistence persistence(prefs, member);
    persistence.restoreLikesDislikes();
    persistence.restoreMatches();
    persistence.restoreGallery();
    r.counter = prefs.integerValue(keys::verveCounter);
    r.likes = storeRound::roundOf(member.likesArray, &storeRound::likes);
    r.dislikes = storeRound::roundOf(member.dislikesArray, &storeRound::dislikes);
    r.matches = storeRound::roundOf(member.myMatches, &storeRound::matches);
    r.gallery = storeRound::roundOf(member.myGalleryArray, &storeRound::gallery);
    return r;
}

TEST(StoreKill, EveryKillLeavesALoadableStoreWithTheLastFlushedRound)
{
    // In memory when the machine has it: a killed process leaves its written pages to the kernel whatever
    // the disk, so the disk's speed would only slow the test down.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable()
            ? shm + QStringLiteral("/vk-store-kill-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/vk-store-kill-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("preferences.cbor"));
    const int kills = killCount();
    QLoggingCategory::setFilterRules(QStringLiteral("vk.prefs.info=false")); // a removed leftover per kill
    QRandomGenerator random(20270614);

    int unreadable = 0, lost = 0, killedMidRound = 0;
    qint64 flushedBefore = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(QStringLiteral(VAKONETT_STORE_WRITER), { file });
        ASSERT_TRUE(child.waitForStarted(10000));
        // The kill falls anywhere in the first few rounds after the child has loaded the store (a slower,
        // instrumented build writes fewer rounds in the same time).
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(int(8000 * testTimeFactor())));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer ended on its own";

        const qint64 flushed = lastFlushed(child.readAllStandardOutput(), flushedBefore);
        const Restored r = restore(file);
        if (!r.readable) {
            ++unreadable;
            ADD_FAILURE() << "kill " << kill << ": the store does not load";
            continue;
        }
        // Written in this order within a round: likes and dislikes, matches, gallery, the counter. A
        // list that reads as no round (-1) is a damaged or half-written archive.
        const qint64 rounds[] = { r.likes, r.dislikes, r.matches, r.gallery, r.counter };
        bool whole = true;
        for (const qint64 round : rounds)
            whole = whole && round >= flushed && round <= flushed + 1;
        whole = whole && r.likes == r.dislikes && r.likes >= r.matches && r.matches >= r.gallery
            && r.gallery >= r.counter;
        if (!whole) {
            ++lost;
            ADD_FAILURE() << "kill " << kill << ": flushed " << flushed << " but restored likes " << r.likes
                          << ", dislikes " << r.dislikes << ", matches " << r.matches << ", gallery "
                          << r.gallery << ", counter " << r.counter;
        }
        if (r.likes != r.counter)
            ++killedMidRound;
        flushedBefore = r.counter;
    }
    std::printf("%d kills: %d unreadable stores, %d lost flushed values, %d killed between two flushes of "
                "a round, %lld rounds written\n",
        kills, unreadable, lost, killedMidRound, static_cast<long long>(flushedBefore));
    // Copies of flushes cut short hold the member's data too; loading the store removes them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("preferences.cbor") });
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(flushedBefore, kills / 2) << "the kills mostly came before any write";
}

} // namespace
} // namespace vk
