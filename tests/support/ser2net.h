#pragma once

#include "helperwait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace orv::test {

/// ser2net serving one device on two loopback ports: as raw TCP (tcpUrl())
/// and as Telnet with COM-PORT-OPTION (rfc2217Url()), from a configuration
/// written to a temporary folder. A new connection takes the device from the
/// previous one (a reopen connects again at once); with a banner, each
/// connection is greeted with it. ok() is false, with error() saying why,
/// when ser2net is missing or did not start.
class Ser2Net {
public:
    /// The ser2net program, or empty when it is not installed.
    static QString program()
    {
        QString p = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
        if (p.isEmpty())
            p = QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        return p;
    }

    explicit Ser2Net(const QString& device, const QString& banner = {})
    {
        const QString exe = program();
        if (exe.isEmpty()) {
            error_ = QStringLiteral("ser2net is not installed (scripts/deps.sh installs it)");
            return;
        }
        rawPort_ = freePort();
        telnetPort_ = freePort();
        while (telnetPort_ == rawPort_)
            telnetPort_ = freePort();
        const QString config = dir_.filePath(QStringLiteral("ser2net.yaml"));
        QFile f(config);
        if (!dir_.isValid() || !f.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("cannot write the ser2net configuration");
            return;
        }
        const QString connection = QStringLiteral("connection: &%1\n"
                                                  "    accepter: %2tcp,127.0.0.1,%3\n"
                                                  "    enable: on\n"
                                                  "    options:\n"
                                                  "      kickolduser: true\n"
                                                  "%5"
                                                  "    connector: serialdev,%4,9600n81,local\n");
        const QString greeting = banner.isEmpty() ? QString() : QStringLiteral("      banner: \"%1\"\n").arg(banner);
        f.write(connection.arg(QStringLiteral("raw"), QString()).arg(rawPort_).arg(device, greeting).toUtf8());
        f.write(connection.arg(QStringLiteral("telnet"), QStringLiteral("telnet(rfc2217),"))
                    .arg(telnetPort_)
                    .arg(device, greeting)
                    .toUtf8());
        f.close();
        proc_.setProgram(exe);
        proc_.setArguments({QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config});
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start();
        if (!proc_.waitForStarted(HelperWaitMs)) {
            error_ = QStringLiteral("ser2net did not start: ") + proc_.errorString();
            return;
        }
        // Ready once both ports listen.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < HelperWaitMs && !(listening(rawPort_) && listening(telnetPort_)))
            QThread::msleep(20);
        if (!listening(rawPort_) || !listening(telnetPort_))
            error_ = QStringLiteral("ser2net is not listening: ") + QString::fromLocal8Bit(proc_.readAll());
    }
    ~Ser2Net() { stop(); }
    Ser2Net(const Ser2Net&) = delete;
    Ser2Net& operator=(const Ser2Net&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString tcpUrl() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort_); }
    QString rfc2217Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort_); }
    QProcess& process() { return proc_; }

    void stop()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.terminate();
        if (!proc_.waitForFinished(HelperWaitMs))
            proc_.kill();
        proc_.waitForFinished(HelperWaitMs);
    }

private:
    static quint16 freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }
    /// A listening socket on the port, as the kernel lists it (a probe
    /// connection would make ser2net open and close the device).
    static bool listening(quint16 port)
    {
        QFile f(QStringLiteral("/proc/net/tcp"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') + " ";
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && (fields[1] + " ").endsWith(local) && fields[3] == "0A")
                return true;
        }
        return false;
    }

    QTemporaryDir dir_;
    QProcess proc_;
    QString error_;
    quint16 rawPort_ = 0;
    quint16 telnetPort_ = 0;
};

}  // namespace orv::test
