// Start-up to the first frame: the app to its welcome screen and, signed in, to its main screen (then its
// web engine and news page), beside a minimal Qt Quick window with one text, each started as a process of
// its own, offscreen, without a keyring. The rounds take turns so that other work on the machine falls on
// all of them alike; the figures are medians, the resident memory at the first frame (VmRSS and VmHWM of
// the child), and the ratios the app aims at.
//
//     bench_startup [--runs N] [--app PATH] [--config FILE]
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "platform/storage/AppDirectories.h"
#include "platform/storage/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace vk {
namespace {

constexpr double kWelcomeRatioGoal = 2.0;
constexpr double kWelcomeMemoryGoalMb = 60;
constexpr double kTabBarGoalMs = 500;
constexpr int kTimeoutMs = 30000;

// The reference: a Qt Quick window with one text, drawn as the app draws offscreen.
int minimalWindow(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(375, 667);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: \"Vakonett\"; font.pixelSize: 24 }\n", QUrl());
    std::unique_ptr<QQuickItem> text(qobject_cast<QQuickItem *>(component.create()));
    if (!text) {
        std::fprintf(stderr, "minimal window: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    text->setParentItem(window.contentItem());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::fputs("first frame\n", stderr);
            std::fflush(stderr);
        },
        Qt::QueuedConnection);
    window.show();
    return app.exec();
}

struct Memory
{
    double residentMb = 0;
    double peakMb = 0;
};

Memory memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Memory memory;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const double mb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        if (line.startsWith("VmRSS:"))
            memory.residentMb = mb;
        else if (line.startsWith("VmHWM:"))
            memory.peakMb = mb;
    }
    return memory;
}

// One start: milliseconds from starting the process to each mark the child printed, with its memory then.
struct Mark
{
    double ms = 0;
    Memory memory;
};
using Start = std::map<QString, Mark>;

// Starts `program`, waits for the lines containing each of `marks` (in any order) and ends it.
std::optional<Start> startOnce(const QString &program, const QStringList &arguments, const QStringList &marks)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No keyring: without a session bus the keychain answers at once that it has nothing.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());

    Start start;
    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            for (const QString &mark : marks) {
                if (!start.count(mark) && line.endsWith(mark))
                    start[mark] = { ms, memoryOf(process.processId()) };
            }
        }
        if (start.size() == size_t(marks.size()))
            loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    process.start();
    loop.exec();
    process.kill();
    process.waitForFinished(5000);
    if (start.size() != size_t(marks.size())) {
        std::fprintf(stderr, "bench_startup: %s did not reach every mark\n", qPrintable(program));
        return std::nullopt;
    }
    return start;
}

// A loopback page for the news view, so the signed-in start shows when its first page has loaded.
class NewsPage final : public QTcpServer
{
public:
    NewsPage()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body
                        = "<html><head><title>Nyheter</title></head><body>Nyheter</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// A data directory with a stored sign-in: the member, agreed to the terms and past the recruiting prompt.
void storeSignIn(const QString &dataDir)
{
    const AppDirectories dirs = AppDirectories::standard(dataDir);
    dirs.create();
    Preferences prefs(dirs.preferencesFile());
    MyUser user;
    user.userID = QStringLiteral("4242");
    user.displayName = QStringLiteral("Kari");
    user.hasProfile = true;
    prefs.setBool(keys::isLoggedIn, true);
    prefs.setBool(keys::hasAgreed, true);
    prefs.setBool(keys::hasVervet, true);
    prefs.setData(keys::myUser, RecordArchive::encode(QList<MyUser> { user }));
    prefs.flush();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
        : QStringLiteral("?");
}

struct Row
{
    const char *what;
    QString mark;
    std::vector<double> ms, residentMb, peakMb;

    void add(const Mark &m)
    {
        ms.push_back(m.ms);
        residentMb.push_back(m.memory.residentMb);
        peakMb.push_back(m.memory.peakMb);
    }
    void print() const
    {
        if (ms.empty())
            return;
        std::printf("%-40s %8.1f ms  (%6.1f – %6.1f)  VmRSS %6.1f MB  VmHWM %6.1f MB\n", what, median(ms),
            *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
            median(residentMb), median(peakMb));
    }
};

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    QString appPath = QStringLiteral(VAKONETT_APP);
    QString configPath = QStringLiteral(VAKONETT_DEMO_CONFIG);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--app"))
            appPath = args[i + 1];
        else if (args[i] == QLatin1String("--config"))
            configPath = args[i + 1];
    }

    QTemporaryDir work;
    NewsPage news;
    if (!work.isValid() || !news.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "bench_startup: no work directory or no loopback port\n");
        return 1;
    }
    QFile configFile(configPath);
    if (!configFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_startup: cannot read %s\n", qPrintable(configPath));
        return 1;
    }
    QJsonObject config = QJsonDocument::fromJson(configFile.readAll()).object();
    const QString newsBase = QStringLiteral("http://127.0.0.1:%1").arg(news.serverPort());
    config.insert(QStringLiteral("publicSiteHome"), newsBase + QStringLiteral("/"));
    config.insert(QStringLiteral("publicSiteBase"), newsBase);
    const QString benchConfig = work.filePath(QStringLiteral("config.json"));
    QFile out(benchConfig);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(config).toJson()) < 0) {
        std::fprintf(stderr, "bench_startup: cannot write %s\n", qPrintable(benchConfig));
        return 1;
    }
    out.close();
    const QString welcomeDir = work.filePath(QStringLiteral("welcome"));
    const QString signedInDir = work.filePath(QStringLiteral("signed-in"));
    storeSignIn(signedInDir);

    const QString self = QCoreApplication::applicationFilePath();
    const QStringList appArgs { QStringLiteral("--config"), benchConfig, QStringLiteral("--startup-profile"),
        QStringLiteral("--data-dir") };
    const QString firstFrame = QStringLiteral("first frame");
    const QString engineStarted = QStringLiteral("web engine started");
    const QString pageLoaded = QStringLiteral("first web page loaded");

    Row minimal { "minimal Qt Quick window (one Text)", firstFrame, {}, {}, {} };
    Row welcome { "welcome screen", firstFrame, {}, {}, {} };
    Row tabBar { "signed in: main screen with the tab bar", firstFrame, {}, {}, {} };
    Row engine { "signed in: web engine started", engineStarted, {}, {}, {} };
    Row newsPage { "signed in: news page loaded", pageLoaded, {}, {}, {} };

    std::printf("bench_startup: %d rounds (and one not counted), offscreen, no keyring; load average %s\n",
        runs, qPrintable(loadAverage()));
    std::fflush(stdout);
    for (int round = 0; round <= runs; ++round) {
        const auto m = startOnce(self, { QStringLiteral("--minimal-window") }, { firstFrame });
        const auto w = startOnce(appPath, appArgs + QStringList { welcomeDir }, { firstFrame });
        const auto s = startOnce(
            appPath, appArgs + QStringList { signedInDir }, { firstFrame, engineStarted, pageLoaded });
        if (!m || !w || !s)
            return 1;
        if (round == 0)
            continue; // the files come into the page cache
        minimal.add(m->at(firstFrame));
        welcome.add(w->at(firstFrame));
        tabBar.add(s->at(firstFrame));
        engine.add(s->at(engineStarted));
        newsPage.add(s->at(pageLoaded));
    }

    std::printf("%-40s %11s  %17s  %15s  %15s\n", "start to", "median", "(min – max)", "resident", "peak");
    for (const Row *row : { &minimal, &welcome, &tabBar, &engine, &newsPage })
        row->print();
    const double ratio = median(welcome.ms) / median(minimal.ms);
    const double memoryRatio = median(welcome.residentMb) / median(minimal.residentMb);
    std::printf("welcome screen / minimal window: %.2f× the time (goal ≤ %.1f×), %.2f× the memory; "
                "resident at the welcome screen %.1f MB (goal ≤ %.0f MB)\n",
        ratio, kWelcomeRatioGoal, memoryRatio, median(welcome.residentMb), kWelcomeMemoryGoalMb);
    std::printf("signed in: tab bar after %.0f ms (goal ≤ %.0f ms), news page after %.0f ms\n",
        median(tabBar.ms), kTabBarGoalMs, median(newsPage.ms));
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

} // namespace
} // namespace vk

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minimal-window") == 0)
            return vk::minimalWindow(argc, argv);
    }
    return vk::run(argc, argv);
}
