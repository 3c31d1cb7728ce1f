// The user list, the app's largest answer: decoding it into user records plus one candidate filter run,
// measured beside simdjson's parse alone and QJsonDocument::fromJson of the same bytes.
//
// The list comes from VAKONETT_USER_LIST (a saved answer of a server with --generate-members, see
// fetch-user-list.sh) or, without it, is made here in the same shape: 100,000 members around Oslo.
#include "app/matching/CandidateFilter.h"
#include "app/matching/UserList.h"
#include "platform/core/QtRunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <sys/resource.h>

using namespace vk;

namespace {

QByteArray makeList(int members)
{
    QRandomGenerator random(7);
    const char *schools[] = { "Ås vgs", "Ski vgs", "Oslo katedralskole", "Bergen vgs", "Trondheim vgs" };
    QByteArray out = "{\"users\":[";
    for (int i = 0; i < members; ++i) {
        if (i)
            out += ',';
        const QString id = QString::number(1000 + i);
        out += QStringLiteral(
            R"({"randId":"%1","userId":"%2","userName":"medlem%2","displayName":"Medlem %2",)"
            R"("age":%3,"sex":"%4","infoText":"Hei! Jeg er en vako som liker fjellturer og musikk.",)"
            R"("profilePic":"http://127.0.0.1:8080/php/images/image%2.jpg","lat":%5,"lon":%6,)"
            R"("school":"%7","vakoKull":"Vako %8","deviceToken":"","pictures":"%9"})")
                   .arg(QString::number(random.generate64(), 16), id)
                   .arg(16 + int(random.bounded(4)))
                   .arg(random.bounded(2) ? QStringLiteral("gutt") : QStringLiteral("jente"))
                   .arg(58.0 + random.bounded(4.0), 0, 'f', 6)
                   .arg(5.0 + random.bounded(10.0), 0, 'f', 6)
                   .arg(QString::fromUtf8(schools[random.bounded(5)]))
                   .arg(2024 + int(random.bounded(4)))
                   .arg(random.bounded(3) ? QStringLiteral("") : QStringLiteral("g%1a,g%1b").arg(id))
                   .toUtf8();
    }
    out += "]}";
    return out;
}

const QByteArray &userList()
{
    static const QByteArray list = [] {
        const QByteArray path = qgetenv("VAKONETT_USER_LIST");
        QFile file(QString::fromLocal8Bit(path));
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
            return file.readAll();
        return makeList(100000);
    }();
    return list;
}

SearchPreferences searchPrefs()
{
    return { QStringLiteral("jente"), 50, QStringLiteral("Alle"), QStringLiteral("Alle skoler") };
}

CandidateFilter::Context oslo()
{
    CandidateFilter::Context context;
    context.latitude = 59.9139;
    context.longitude = 10.7522;
    context.ownSchool = QStringLiteral("Ås vgs");
    for (int i = 0; i < 200; ++i)
        context.viewed.insert(QString::number(1000 + 7 * i));
    return context;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * userList().size());
    state.counters["members"] = double(std::count(userList().begin(), userList().end(), '{') - 1);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_SimdjsonParse(benchmark::State &state)
{
    const simdjson::padded_string padded(userList().constData(), size_t(userList().size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto doc = parser.parse(padded);
        benchmark::DoNotOptimize(doc.error());
    }
    setBytes(state);
}

void BM_QJsonDocumentFromJson(benchmark::State &state)
{
    for (auto _ : state) {
        auto doc = QJsonDocument::fromJson(userList());
        benchmark::DoNotOptimize(doc);
    }
    setBytes(state);
}

void BM_DecodeAndFilter(benchmark::State &state)
{
    const auto prefs = searchPrefs();
    const auto context = oslo();
    const QByteArray &body = userList(); // made (or read) before the clock runs
    // As the app decodes: with the buffers of the last hour's list.
    const auto buffers = UserList::makeBuffers();
    size_t candidates = 0;
    for (auto _ : state) {
        QList<VSUser> users = UserList::decode(body, *buffers);
        candidates = size_t(CandidateFilter::filter(users, prefs, context).size());
        state
            .PauseTiming(); // freeing the list is not part of decoding (the app frees it off the main thread)
        users = {};
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(candidates);
    const size_t before = mallinfo2().uordblks;
    const QList<VSUser> kept = UserList::decode(userList());
    state.counters["list_MB"] = double(mallinfo2().uordblks - before) / 1e6;
    setBytes(state);
}

// The longest stretch the main thread is busy while a downloaded list is decoded and handed back: a
// 1 ms timer on the main loop notes the widest gap between its ticks.
void BM_MainThreadDuringHandBack(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name };
    QCoreApplication app(argc, argv);
    QtRunLoop loop;
    const auto buffers = UserList::makeBuffers();
    double longest = 0;
    for (auto _ : state) {
        QList<VSUser> current = UserList::decode(userList(), *buffers);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last) / 1e6);
            last = now;
        });
        ticker.start(1);
        bool done = false;
        const QByteArray body = userList();
        loop.background<QList<VSUser>>([body, buffers] { return UserList::decode(body, *buffers); },
            [&](QList<VSUser> users) {
                std::swap(current, users);
                // The old list is freed off the main thread too.
                loop.background<int>(
                    [old = std::move(users)]() mutable {
                        old.clear();
                        return 0;
                    },
                    [&](int) { done = true; });
            });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ticker.stop();
    }
    state.counters["longest_main_ms"] = longest;
}

} // namespace

BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocumentFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadDuringHandBack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
