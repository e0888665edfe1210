#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orv::test {

/// How one run of the built orvctl ended: its exit status (-1 when it crashed
/// or was killed), what it printed, and its output's lines.
struct OrvctlRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
    QList<QByteArray> lines;  ///< the output's non-empty lines
    QList<QJsonObject> rows;  ///< with JSON rows: each of those lines, parsed (an empty object where one is not)
};

/// Waits for a started orvctl, killing it after limitMs so that a program that
/// hangs fails the test instead of holding it; json: parse each line as a row.
inline OrvctlRun finishedRun(QProcess& p, int limitMs, bool json)
{
    OrvctlRun r;
    const bool killed = !p.waitForFinished(limitMs);
    if (killed) {
        p.kill();
        p.waitForFinished();
    }
    r.status = !killed && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (killed)
        r.err.prepend("<killed: it did not end>\n");
    for (const QByteArray& line : r.out.split('\n')) {
        if (line.isEmpty())
            continue;
        r.lines << line;
        if (!json)
            continue;
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &e);
        if (e.error != QJsonParseError::NoError || !doc.isObject())
            qWarning("not a JSON object: %s", line.constData());
        r.rows << doc.object();
    }
    return r;
}

/// The built orvctl (the test's ORVCTL_PATH) with args, given at most limitMs;
/// its rows are parsed when args ask for JSON.
inline OrvctlRun runOrvctl(const QString& program, const QStringList& args, int limitMs)
{
    QProcess p;
    p.start(program, args);
    return finishedRun(p, limitMs, args.contains(QStringLiteral("--json")));
}

}  // namespace orv::test
