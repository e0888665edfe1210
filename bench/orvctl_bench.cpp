// orvctl against the window's engine, and orvctl's answer pacing, through a
// pseudo-terminal served by the simulated reader on a thread of its own
// (Network Mode On, reader 5, 19200 baud).
//
// 1. The same 200 records downloaded by the window's engine (AccessDownload in
//    this process, the real QSerialPort adapter and Qt event pump) and by the
//    orvctl program, one after the other to the same reader: orvctl's time
//    over the engine's (wanted: at most 1.01).
// 2. orvctl --pace answer with a reader that takes 20 ms to store a record:
//    1,000 records against the fixed pause's floor (1,000 x 250 ms); wanted:
//    at most 1/5. With --measure-fixed the fixed-pause download of the same
//    records is run and timed as well (about four minutes more).
//
//   build/bench_orvctl [--records N] [--paced N] [--measure-fixed]

#include "link/link.h"
#include "link/linkstate.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "ptyserver.h"
#include "transfer/accessdownload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int RecordSize = 10;

class BenchPrompter : public orv::Prompter {
public:
    QString path;
    QStringList shown;
    void message(const QString& text) override { shown << text; }
    bool okCancel(const QString&) override { return true; }
    bool yesNo(const QString&) override { return true; }
    Answer yesNoCancel(const QString&) override { return Answer::Yes; }
    std::optional<QString> fileDialog(const orv::FileDialogSpec&) override { return path; }
};

void writeList(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < n; ++i)
        f.write(QByteArray::number(100000 + i).leftJustified(70, ' ') + "01\r\n");
}

std::unique_ptr<orv::sim::PtyServer> reader(int storeMs)
{
    orv::sim::Line::Config cfg;
    cfg.netMode = true;
    cfg.addresses = {5};
    cfg.baud = 19200;
    cfg.storeMs = storeMs;
    cfg.recordSize = RecordSize;
    auto server = std::make_unique<orv::sim::PtyServer>(cfg);
    QString error;
    if (!server->open(&error)) {
        std::fprintf(stderr, "cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return nullptr;
    }
    server->startThread();
    return server;
}

// The window's engine: seconds for the download, and its last message.
double engineRun(const QString& device, const QString& list, QString* last)
{
    orv::LinkState state;
    orv::QtEventPump pump;
    BenchPrompter prompter;
    prompter.path = list;
    orv::QtSerialPort port;
    orv::PortMap ports;
    ports.setDevice(1, device);
    orv::Link link(state, port, prompter, pump, ports);
    state.comm.netModeOn = true;
    state.net_mode = true;
    state.comm.addressText = QStringLiteral("5");
    state.comm.baud = 19200;
    if (!link.opencomm())
        return -1;
    orv::AccessDownload engine(state, link, {});
    QElapsedTimer t;
    t.start();
    engine.run(QString::number(RecordSize));
    const double s = t.elapsed() / 1000.0;
    link.closecomm();
    *last = prompter.shown.value(prompter.shown.size() - 1);
    return s;
}

// orvctl: wall seconds of the whole program, and its row.
double orvctlRun(const QString& device, const QString& list, const QString& pace, QByteArray* row)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvctl");
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program,
            {QStringLiteral("--port"), device, QStringLiteral("--baud"), QStringLiteral("19200"),
             QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("5"),
             QStringLiteral("--json"), QStringLiteral("--quiet"), QStringLiteral("access"), QStringLiteral("download"),
             list, QStringLiteral("--record-size"), QString::number(RecordSize), QStringLiteral("--pace"), pace});
    if (!p.waitForFinished(-1))
        return -1;
    const double s = t.elapsed() / 1000.0;
    *row = p.readAllStandardOutput().trimmed();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int records = 200;
    int paced = 1000;
    bool measureFixed = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--records") && i + 1 < args.size())
            records = args[++i].toInt();
        else if (args[i] == QLatin1String("--paced") && i + 1 < args.size())
            paced = args[++i].toInt();
        else if (args[i] == QLatin1String("--measure-fixed"))
            measureFixed = true;
    }
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    writeList(list, records);

    {
        const auto server = reader(0);
        if (!server)
            return 1;
        QString last;
        QByteArray row;
        const double engine = engineRun(server->devicePath(), list, &last);
        const double ctl = orvctlRun(server->devicePath(), list, QStringLiteral("fixed"), &row);
        std::printf("download of %d records, Network Mode On, 19200 baud\n", records);
        std::printf("  window's engine  %8.2f s  (%s)\n", engine, qPrintable(last.trimmed()));
        std::printf("  orvctl           %8.2f s  %s\n", ctl, row.constData());
        std::printf("  ratio orvctl/engine %.4f (wanted <= 1.01)\n\n", ctl / engine);
    }

    const QString pacedList = dir.filePath(QStringLiteral("paced.txt"));
    writeList(pacedList, paced);
    const auto server = reader(20);
    if (!server)
        return 1;
    QByteArray row;
    const double answer = orvctlRun(server->devicePath(), pacedList, QStringLiteral("answer"), &row);
    const double floor = paced * orv::AccessDownload::PauseMs / 1000.0;
    std::printf("download of %d records, reader storing 20 ms each\n", paced);
    std::printf("  --pace answer    %8.2f s  %s\n", answer, row.constData());
    std::printf("  fixed pause floor %7.2f s  (records x 250 ms)\n", floor);
    if (measureFixed) {
        QByteArray fixedRow;
        const double fixed = orvctlRun(server->devicePath(), pacedList, QStringLiteral("fixed"), &fixedRow);
        std::printf("  --pace fixed     %8.2f s  %s\n", fixed, fixedRow.constData());
        std::printf("  ratio answer/fixed %.4f (wanted <= 0.2)\n", answer / fixed);
    }
    std::printf("  ratio answer/floor %.4f (wanted <= 0.2)\n", answer / floor);
    return 0;
}
