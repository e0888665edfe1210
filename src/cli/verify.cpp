#include "cli/verify.h"

#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "text/oemglyphs.h"
#include "transfer/upload.h"

#include <QFile>

namespace orv::cli {

std::optional<QList<AccessRecord>> sentRecords(const QString& file, int recordSize, QString* error)
{
    QFile f(file);
    if (!disk::openInput(f, error))
        return std::nullopt;
    QList<AccessRecord> records;
    access::LineReader lines(f);
    QByteArray line;
    while (lines.next(line)) {
        // Exactly what goes on the line: "AC", three schedule digits, the ID.
        const QByteArray cmd = access::recordCommand(line, recordSize, false);
        records.append({cmd.mid(5), cmd.mid(2, 3).toInt()});
    }
    if (lines.failed()) {
        *error = f.errorString();
        return std::nullopt;
    }
    return records;
}

AccessRecord storedRecord(const QByteArray& reply)
{
    if (reply.isEmpty())
        return {};
    return {upload::withoutLeadingControls(reply.chopped(1)), static_cast<unsigned char>(reply.back())};
}

namespace {
QString describe(const AccessRecord& r)
{
    return QLatin1Char('"') + receivedText(r.id) + QStringLiteral("\" %1").arg(r.schedule, 3, 10, QLatin1Char('0'));
}
}  // namespace

Comparison compareRecords(const QList<AccessRecord>& sent, const QList<AccessRecord>& held, int keep)
{
    Comparison c;
    const qsizetype n = qMax(sent.size(), held.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool wasSent = i < sent.size();
        const bool isHeld = i < held.size();
        if (wasSent && isHeld && sent.at(i) == held.at(i))
            continue;
        ++c.differences;
        if (c.first.size() >= keep)
            continue;
        c.first << QStringLiteral("record %1: sent %2, reader holds %3")
                       .arg(i + 1)
                       .arg(wasSent ? describe(sent.at(i)) : QStringLiteral("nothing"),
                            isHeld ? describe(held.at(i)) : QStringLiteral("nothing"));
    }
    return c;
}

}  // namespace orv::cli
