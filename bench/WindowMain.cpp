// The program's main window under the benchmark: the program's own start-up (as in its main),
// plus the probes the benchmark reads, and runs driven through the window's own controls.
// Every engine host, the proxy name and the https engines' host resolve to 127.0.0.1 through
// the host table, which stays strict: no name ever reaches a real resolver.
#include "ChildProbe.h"

#include "model/RunState.h"
#include "shell/Application.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "system/ProgramFolderTesting.h"
#include "system/SocketsTesting.h"
#include "system/TlsModuleTesting.h"
#include "widgets/MsgBoxTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const char *const kEngineBoxNames[] = {
    "",           "chkAltavistade", "chkGooglede", "chkFireballde", "chkInfoseekde", "chkExcitede",
    "chkLycosde", "chkHotbotde",    "chkAbacho"};

// The host of the https rows; the benchmark's TLS server holds a certificate for it, signed by
// the authority that SSL_CERT_FILE names.
constexpr char kTlsHost[] = "www.beispiel.de";

bool isAnswer(const QByteArray &result)
{
    return !result.isEmpty() && result != JobMarker::Waiting && result != JobMarker::Timeout;
}

// The main window, told after every repaint of the grid: the first repaint that shows job 1's
// answer coloured ends the time to the verdict.
class ProbedWindow : public frmZLV
{
public:
    void PaintGrid() override
    {
        const bool first = verdictNs == 0 && armed && isAnswer(frmZLVTesting::runState(*this).JobResult(1));
        if (first)
            answerNs = ChildProbe::monotonicNs();
        frmZLV::PaintGrid();
        if (first)
            verdictNs = ChildProbe::monotonicNs();
    }

    bool armed = false;
    std::int64_t answerNs = 0;  // job 1's answer is complete and stored
    std::int64_t verdictNs = 0; // and its cell is coloured
};

// The longest time the GUI thread stays away from its event loop: the largest gap between
// two ticks of a 1 ms timer.
class StallWatch
{
public:
    void start()
    {
        longestNs = 0;
        lastNs = ChildProbe::monotonicNs();
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            const std::int64_t now = ChildProbe::monotonicNs();
            longestNs = std::max(longestNs, now - lastNs);
            lastNs = now;
        });
        timer.start();
    }
    std::int64_t stop()
    {
        timer.stop();
        QObject::disconnect(&timer, nullptr, nullptr, nullptr);
        return std::max(longestNs, ChildProbe::monotonicNs() - lastNs);
    }

private:
    QTimer timer;
    std::int64_t longestNs = 0;
    std::int64_t lastNs = 0;
};

struct Bench {
    ProbedWindow &window;

    // The same watch over an idle window: how far apart the ticks come with nothing to do.
    QByteArray idleWatch(const ChildProbe::Arguments &a)
    {
        StallWatch watch;
        QEventLoop loop;
        QTimer::singleShot(a.value("ms", "2000").toInt(), &loop, &QEventLoop::quit);
        watch.start();
        loop.exec();
        return "stall=" + QByteArray::number(double(watch.stop()) / 1e9, 'f', 6);
    }

    std::int64_t finishedNs = 0;
    std::int64_t finishedCpuNs = 0;
    std::optional<decltype(RunState::EngineTable)> builtInRows{};

    // With tls=PORT every page of every engine is asked over https from the loopback TLS server
    // at PORT; without it the engines' own http rows stand.
    void chooseRows(RunState &state, const ChildProbe::Arguments &a)
    {
        if (!builtInRows)
            builtInRows = state.EngineTable;
        state.EngineTable = *builtInRows;
        if (!a.contains("tls"))
            return;
        for (int e = 1; e <= kEngineCount; ++e) {
            for (int p = 1; p <= kMaxPages; ++p)
                state.EngineTable[size_t(e)][size_t(p + 1)] = QStringLiteral("https://%1:%2/e%3/seite%4?q=##query##")
                                                                  .arg(QLatin1String(kTlsHost),
                                                                       QString::fromLatin1(a.value("tls")))
                                                                  .arg(e)
                                                                  .arg(p);
        }
    }

    QByteArray run(const ChildProbe::Arguments &a)
    {
        RunState &state = frmZLVTesting::runState(window);
        Sockets::setDirectPort(std::uint16_t(a.value("port").toUInt()));
        chooseRows(state, a);
        state.SockTimeOut = a.value("timeout", "6000000").toInt();
        state.ProxyServer.clear();
        state.ProxyPort.clear();
        if (a.contains("proxy")) {
            const QList<QByteArray> proxy = a.value("proxy").split(':');
            state.ProxyServer = QString::fromLatin1(proxy.value(0));
            state.ProxyPort = QString::fromLatin1(proxy.value(1));
            // The name's answer comes after this delay, as from a slow name server.
            Sockets::setHostAddress(proxy.value(0), Sockets::kLoopback, a.value("resolvems", "0").toInt());
        }
        const int engines = std::clamp(a.value("engines", "8").toInt(), 1, kEngineCount);
        for (int e = 1; e <= kEngineCount; ++e)
            window.findChild<QCheckBox *>(QString::fromLatin1(kEngineBoxNames[e]))->setChecked(e <= engines);
        window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))
            ->setCurrentIndex(std::clamp(a.value("pages", "5").toInt(), 1, kMaxPages) - 1);
        window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(QStringLiteral("Gartenbau"));
        window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(QStringLiteral("www.kunde.de"));

        if (a.value("fresh") == "1") {
            // As in the first run after start: no earlier answer leaves memory for this run's.
            for (int k = 1; k <= kFetchSlots; ++k)
                state.Slot[k].ReceiveBuffer = QByteArray();
            for (int j = 1; j < kJobSlots; ++j)
                state.setJobResult(j, QByteArray());
        }

        StallWatch watch;
        const bool watching = a.value("watch") == "1";
        window.answerNs = 0;
        window.verdictNs = 0;
        window.armed = true;
        finishedNs = 0;
        if (watching)
            watch.start();
        const std::int64_t cpu0 = ChildProbe::processCpuNs();
        const std::int64_t t0 = ChildProbe::monotonicNs();
        window.findChild<QPushButton *>(QStringLiteral("butStart"))->click();
        const std::int64_t stallNs = watching ? watch.stop() : 0;
        window.armed = false;

        int answers = 0;
        int failed = 0;
        for (int j = 1; j <= state.JobCount; ++j) {
            answers += isAnswer(state.JobResult(j)) ? 1 : 0;
            failed += state.JobResult(j) == JobMarker::Timeout ? 1 : 0;
        }
        auto seconds = [](std::int64_t ns) { return QByteArray::number(double(ns) / 1e9, 'f', 6); };
        return "wall=" + seconds(finishedNs - t0) + " cpu=" + seconds(finishedCpuNs - cpu0)
               + " verdict=" + seconds(window.verdictNs ? window.verdictNs - t0 : 0)
               + " answer=" + seconds(window.answerNs ? window.answerNs - t0 : 0) + " stall=" + seconds(stallNs)
               + " jobs=" + QByteArray::number(state.JobCount) + " answers=" + QByteArray::number(answers)
               + " failed=" + QByteArray::number(failed) + ' ' + ChildProbe::memoryAnswer();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    bool exitWhenShown = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-when-shown") == 0)
            exitWhenShown = true;
        else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
    }
    ProgramFolder::setOverride(folder);
    Sockets::setStrictHostTable(true);
    // The window lies in bench/, away from the TLS module the https rows load.
    TlsModule::setFileOverride(QStringLiteral(ZLV_TLS_MODULE));

    // The program's own start-up.
    Application::beforeStart();
    QApplication app(argc, argv);
    Application::setUp(app);

    Bench *bench = nullptr;
    MsgBox::setHandler([&bench](const MsgBox::Request &request) {
        if (bench && request.text == QStringLiteral("Abfrage beendet.")) {
            bench->finishedNs = ChildProbe::monotonicNs();
            bench->finishedCpuNs = ChildProbe::processCpuNs();
        }
        return request.buttons == MsgBox::Buttons::Ok ? MsgBox::Answer::Ok : MsgBox::Answer::No;
    });
    ProbedWindow window;
    if (window.windowClosed())
        return 0;
    for (int e = 1; e <= kEngineCount; ++e)
        Sockets::setHostAddress(frmZLVTesting::runState(window).EngineHost[e].toLatin1(), Sockets::kLoopback);
    Sockets::setHostAddress(kTlsHost, Sockets::kLoopback);
    // Runs here are not the program's first: the update check has had its turn.
    frmZLVTesting::runState(window).UpdateChecked = 1;

    Bench driven{window};
    bench = &driven;
    ChildProbe::CommandLoop commands([&driven](const QByteArray &command, const ChildProbe::Arguments &arguments) {
        if (command == "run")
            return driven.run(arguments);
        if (command == "idlewatch")
            return driven.idleWatch(arguments);
        return QByteArrayLiteral("unknown");
    });
    ChildProbe::reportWhenShown(&window, [exitWhenShown] {
        if (exitWhenShown)
            QCoreApplication::quit();
    });
    window.show();
    return app.exec();
}
