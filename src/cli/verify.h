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

/// How the reader's list compares with what was sent.
struct Comparison {
    int differences = 0;  ///< records that differ, are missing or are extra
    QStringList first;    ///< the first few, described
    bool same() const { return differences == 0; }
};

/// Compares record by record, in order: 'record 3: sent "1234    " 005, reader
/// holds "1234" 005', 'record 9: sent "42      " 000, reader holds none'.
Comparison compareRecords(const QList<AccessRecord>& sent, const QList<AccessRecord>& held, int keep = 3);

}  // namespace orv::cli
