// orvctl on a whole site: four lines of five readers each, every reader
// holding 100 log records, each line a pseudo-terminal served by a simulated
// reader on a thread of its own (Network Mode On, 9600 baud, answers paced as
// the line's speed). The log upload of each line alone, one after the other,
// then the site's at once (--site, a worker a line); the site's wall time
// against the longest line's (wanted: at most 1.05) and against the sum of
// the lines' (what one line after the other takes), side by side.
//
//   build/bench_site [--lines N] [--readers N] [--records N] [--baud N]

#include "ptyserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Options {
    int lines = 4;
    int readers = 5;
    int records = 100;
    int baud = 9600;
};

std::unique_ptr<orv::sim::PtyServer> line(const Options& o)
{
    orv::sim::Line::Config cfg;
    cfg.netMode = true;
    cfg.addresses.clear();
    for (int a = 1; a <= o.readers; ++a)
        cfg.addresses << a;
    cfg.baud = o.baud;
    for (int i = 1; i <= o.records; ++i)
        cfg.logRecords << "IN  " + QByteArray::number(100000 + i) + " 2026-12-19 08:00:00";
    auto server = std::make_unique<orv::sim::PtyServer>(cfg);
    QString error;
    if (!server->open(&error)) {
        std::fprintf(stderr, "cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return nullptr;
    }
    server->startThread();
    return server;
}

QByteArray section(int n, const QString& device, const Options& o)
{
    return QStringLiteral("[line%1]\nport = %2\nnetwork = on\nbaud = %3\naddress = 1-%4\n\n")
        .arg(n)
        .arg(device)
        .arg(o.baud)
        .arg(o.readers)
        .toUtf8();
}

/// orvctl's log upload of a site file into logs: wall seconds, and whether
/// every row was ok with all its records.
double collect(const QString& site, const QString& logs, const Options& o, int lines, bool* ok)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvctl");
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, {QStringLiteral("--site"), site, QStringLiteral("--log-dir"), logs, QStringLiteral("--json"),
                      QStringLiteral("log"), QStringLiteral("upload")});
    if (!p.waitForFinished(-1))
        return -1;
    const double s = t.elapsed() / 1000.0;
    const QList<QByteArray> rows = p.readAllStandardOutput().trimmed().split('\n');
    const QByteArray all = "\"records\":" + QByteArray::number(o.records) + ",";
    *ok = p.exitCode() == 0 && rows.size() == lines * o.readers
          && std::all_of(rows.begin(), rows.end(), [&all](const QByteArray& r) { return r.contains(all); });
    if (!*ok)
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = args[i + 1].toInt();
        if (args[i] == QLatin1String("--lines"))
            o.lines = v;
        else if (args[i] == QLatin1String("--readers"))
            o.readers = v;
        else if (args[i] == QLatin1String("--records"))
            o.records = v;
        else if (args[i] == QLatin1String("--baud"))
            o.baud = v;
    }
    std::vector<std::unique_ptr<orv::sim::PtyServer>> servers;
    for (int n = 0; n < o.lines; ++n) {
        servers.push_back(line(o));
        if (!servers.back())
            return 1;
    }
    QTemporaryDir dir;
    QByteArray whole = "[site]\nname = bench\n\n";
    std::printf("log upload, %d lines of %d readers, %d records each, Network Mode On, %d baud\n", o.lines, o.readers,
                o.records, o.baud);
    double longest = 0;
    double sum = 0;
    bool allOk = true;
    for (int n = 0; n < o.lines; ++n) {
        const QByteArray one = section(n + 1, servers[size_t(n)]->devicePath(), o);
        whole += one;
        const QString site = dir.filePath(QStringLiteral("line%1.ini").arg(n + 1));
        QFile f(site);
        if (!f.open(QIODevice::WriteOnly) || f.write("[site]\nname = bench\n\n" + one) < 0)
            return 1;
        f.close();
        bool ok = false;
        const double s = collect(site, dir.filePath(QStringLiteral("alone")), o, 1, &ok);
        allOk = allOk && ok;
        std::printf("  line %d alone   %8.2f s%s\n", n + 1, s, ok ? "" : "  (FAILED)");
        longest = std::max(longest, s);
        sum += s;
    }
    const QString site = dir.filePath(QStringLiteral("site.ini"));
    QFile f(site);
    if (!f.open(QIODevice::WriteOnly) || f.write(whole) < 0)
        return 1;
    f.close();
    bool ok = false;
    const double together = collect(site, dir.filePath(QStringLiteral("together")), o, o.lines, &ok);
    allOk = allOk && ok;
    std::printf("  the site, --site %6.2f s%s\n", together, ok ? "" : "  (FAILED)");
    std::printf("  ratio site/longest line %.4f (wanted <= 1.05)   site/sum of lines %.4f (one after the other: 1)\n",
                together / longest, together / sum);
    return allOk ? 0 : 1;
}
