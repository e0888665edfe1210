#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::cli {

/// An access record as the reader should hold it: the ID cut or padded to the
/// record size, and the schedule number.
struct AccessRecord {
    QByteArray id;
    int schedule = 0;
    bool operator==(const AccessRecord& o) const { return id == o.id && schedule == o.schedule; }
};

/// The records a download of the file sends with this record size, as it
/// sends them; nothing, with the reason in *error, when the file cannot be read.
std::optional<QList<AccessRecord>> sentRecords(const QString& file, int recordSize, QString* error);

/// A record as the upload's reply carries it: the ID as the reader stores it,
/// then the schedule byte (noise before the ID is no part of it).
AccessRecord storedRecord(const QByteArray& reply);

/// How the reader's list compares with what was sent, record by ID (the ID
/// without its trailing blanks): missing (sent, not held), extra (held, not
/// sent), changed (an ID both hold, with another schedule or padding).
struct Comparison {
    int missing = 0;
    int extra = 0;
    int changed = 0;
    /// The first of each kind there is, described in this order:
    /// 'first missing: "42      " 001', 'first extra: "77      " 002',
    /// 'first changed: sent "1234    " 005, reader holds "1234    " 003'.
    QStringList first;
    int differences() const { return missing + extra + changed; }
    bool same() const { return differences() == 0; }
    /// "verify: 1 missing, 0 extra, 0 changed".
    QString summary() const;
};

/// Compares by ID. An ID sent (or held) more than once is matched once per
/// time: records the same on both sides first, then the rest of that ID in
/// their order as changed, what is left over missing or extra. The first of
/// each kind follows the order sent (held, for the extra).
Comparison compareRecords(const QList<AccessRecord>& sent, const QList<AccessRecord>& held);

}  // namespace orv::cli
