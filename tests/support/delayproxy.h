#pragma once

#include "helperwait.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace orv::test {

/// tests/support/delayproxy.py in front of a TCP server on loopback: each
/// direction delayed by half the round trip given, as a line to a remote
/// serial server is. url(scheme) is the proxy's address with the scheme
/// given. ok() is false, with error() saying why, when python3 is missing or
/// the proxy did not start. Needs DELAYPROXY_PATH.
class DelayProxy {
public:
    DelayProxy(const QString& target, int roundTripMs)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            error_ = QStringLiteral("python3 is not installed");
            return;
        }
        proc_.setProgram(python);
        proc_.setArguments({QStringLiteral(DELAYPROXY_PATH), QStringLiteral("--target"), target,
                            QStringLiteral("--rtt"), QString::number(roundTripMs)});
        proc_.start();
        if (!proc_.waitForStarted(HelperWaitMs) || !proc_.waitForReadyRead(HelperWaitMs)) {
            error_ = QStringLiteral("the delaying proxy did not start: ")
                     + QString::fromLocal8Bit(proc_.readAllStandardError());
            return;
        }
        port_ = QString::fromLatin1(proc_.readLine()).trimmed().toUShort();
        if (port_ == 0)
            error_ = QStringLiteral("the delaying proxy named no port");
    }
    ~DelayProxy()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.terminate();
        if (!proc_.waitForFinished(HelperWaitMs))
            proc_.kill();
        proc_.waitForFinished(HelperWaitMs);
    }
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString url(const QString& scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port_); }

private:
    QProcess proc_;
    QString error_;
    quint16 port_ = 0;
};

}  // namespace orv::test
