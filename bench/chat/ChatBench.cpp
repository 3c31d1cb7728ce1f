// The two redraws the chat repeats: every bubble of an open conversation (after each 5-second refresh) and
// every cell of the "Mine Matcher" grid. Both run on the whole app with the test fakes and the manual clock,
// so what is measured is the app's own work: views, text measurement, pictures handed to the cells.
#include "app/chat/ChatConversation.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/MatchList.h"
#include "tests/scenario/chat/ChatApp.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace vk;

namespace {

// Signed in as member 42 with `matches` matches (every third with unread messages), each with a picture,
// and "Mine Matcher" open.
std::unique_ptr<AppHarness> appWith(int matches)
{
    QList<MyMatch> list;
    for (int i = 1; i <= matches; ++i)
        list << test::match(i, 0, i % 3 == 0 ? 1 : 0);
    auto app = test::chatApp(list);
    test::openGrid(*app);
    return app;
}

// A conversation of `count` messages from both sides, of lengths from a word to a few lines.
QByteArray conversation(int count)
{
    const char *texts[] = { "Hei!", "Skal du p\\345 Vakotreff i sommer? \\ud83d\\ude00",
        "Ja, vi har leid buss med hele klassen, det blir helt r\\345tt. Hva med dere, har dere funnet et "
        "navn "
        "p\\345 bussen enn\\345?",
        "Haha", "Vi ses p\\345 fredag da \\u2013 gleder meg!" };
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const bool mine = i % 2 == 1;
        list.append(
            QJsonObject { { QStringLiteral("fromID"), mine ? QStringLiteral("42") : QStringLiteral("1") },
                { QStringLiteral("toID"), mine ? QStringLiteral("1") : QStringLiteral("42") },
                { QStringLiteral("counter"), i + 1 },
                { QStringLiteral("message"), QString::fromLatin1(texts[i % 5]) } });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void populateMessages(benchmark::State &state)
{
    auto app = appWith(1);
    app->tap(app->find(QStringLiteral("matchCell")));
    app->advance(0.5);
    app->answer(Endpoint::GetChatMessages, conversation(int(state.range(0))));
    ChatScreen &chat = app->chat();
    for (auto _ : state) {
        chat.populateMessages();
        app->clock().runPending();
    }
    state.counters["bubbles"] = double(chat.conversation().messagesArray().size());
}
BENCHMARK(populateMessages)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

void populateMatches(benchmark::State &state)
{
    auto app = appWith(int(state.range(0)));
    MatchList &list = app->matchList();
    for (auto _ : state) {
        list.populateMatches();
        app->clock().runPending(); // the pictures reach their cells
    }
    state.counters["cells"] = double(app->findAll(QStringLiteral("matchCell")).size());
}
BENCHMARK(populateMatches)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
