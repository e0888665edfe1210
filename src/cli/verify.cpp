/*
 * Checks a reader's list of records against the file it was loaded from. sentRecords rebuilds what
 * the download sends, storedRecord takes apart one reply of the upload, and compareRecords pairs
 * the two lists by ID in two passes and fills a Comparison with counts and the first example of
 * each kind.
 */
#include "cli/verify.h"

#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "text/oemglyphs.h"
#include "transfer/upload.h"

#include <QFile>
#include <QHash>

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
        // For "AC0051234    " the ID is "1234    " and the schedule 5.
        records.append({cmd.mid(5), cmd.mid(2, 3).toInt()});
    }
    // The loop ends alike at the end of the file and on a read error; without this test a partly
    // read file would pass as a shorter list.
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
    // The schedule byte is taken off before the controls are stripped, and read as unsigned, so
    // 0xC8 is 200 and not negative.
    return {upload::withoutLeadingControls(reply.chopped(1)), static_cast<unsigned char>(reply.back())};
}

namespace {
QString describe(const AccessRecord& r)
{
    return QLatin1Char('"') + receivedText(r.id) + QStringLiteral("\" %1").arg(r.schedule, 3, 10, QLatin1Char('0'));
}
}  // namespace

QString Comparison::summary() const
{
    return QStringLiteral("verify: %1 missing, %2 extra, %3 changed").arg(missing).arg(extra).arg(changed);
}

namespace {
/// The ID a record is matched by: without the blanks that pad it.
QByteArray key(const AccessRecord& r)
{
    // Only trailing blanks go: "1234" and "1234    " share a key, while leading blanks still tell
    // IDs apart.
    QByteArray id = r.id;
    while (id.endsWith(' '))
        id.chop(1);
    return id;
}
}  // namespace

Comparison compareRecords(const QList<AccessRecord>& sent, const QList<AccessRecord>& held)
{
    // The held records of each ID, by their place in held; each is matched once.
    QHash<QByteArray, QList<qsizetype>> heldById;
    for (qsizetype i = 0; i < held.size(); ++i)
        heldById[key(held.at(i))].append(i);
    QList<bool> matched(held.size(), false);
    QList<qsizetype> unmatchedSent;
    // Records the same on both sides.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        bool found = false;
        // Exact matches must be used up first. With 1234 sent as 005 and 003 and held as 003, this
        // leaves 005 missing; pairing in order would report 005 as changed and 003 as missing.
        for (const qsizetype h : heldById.value(key(sent.at(i)))) {
            if (!matched.at(h) && held.at(h) == sent.at(i)) {
                matched[h] = true;
                found = true;
                break;
            }
        }
        if (!found)
            unmatchedSent.append(i);
    }
    Comparison c;
    QString firstMissing;
    QString firstChanged;
    // The rest: an ID the reader holds otherwise, or not at all.
    for (const qsizetype i : unmatchedSent) {
        const AccessRecord& s = sent.at(i);
        qsizetype other = -1;
        for (const qsizetype h : heldById.value(key(s))) {
            if (!matched.at(h)) {
                other = h;
                break;
            }
        }
        if (other < 0) {
            if (c.missing++ == 0)
                firstMissing = QStringLiteral("first missing: ") + describe(s);
            continue;
        }
        matched[other] = true;
        if (c.changed++ == 0)
            firstChanged =
                QStringLiteral("first changed: sent %1, reader holds %2").arg(describe(s), describe(held.at(other)));
    }
    QString firstExtra;
    for (qsizetype h = 0; h < held.size(); ++h) {
        // The order of the tests matters: extra is counted only for an unmatched record, and the
        // text is taken only while the count is still 0.
        if (!matched.at(h) && c.extra++ == 0)
            firstExtra = QStringLiteral("first extra: ") + describe(held.at(h));
    }
    for (const QString& line : {firstMissing, firstExtra, firstChanged}) {
        if (!line.isEmpty())
            c.first << line;
    }
    return c;
}

}  // namespace orv::cli
