#pragma once

#include "link/link.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace orv {

/// Finds the readers that answer on the line: in Network Mode On the presence
/// check at every address from 0 to 126 in turn, in Network Mode Off the one
/// check of the direct reader; each reader that answers is asked for its
/// identification as the Diagnostics screen asks, and found only when it
/// answers that too (no late reply of another address can make a reader of
/// an address that was not there). The Communication choices
/// are left as they were (the address of each check is its own), and so are
/// the address byte and the network mode the last command took.
class ReaderSearch {
public:
    static constexpr int LastAddress = 126;  ///< 127 is every reader at once

    struct Found {
        int address = 0;   ///< the reader's address; on a direct line the field's
        QByteArray ident;  ///< its identification, as received
    };
    enum class End {
        Done,       ///< every address was checked
        Cancelled,  ///< next() said stop
        Refused,    ///< the port or the address failed its check (the message was shown)
        Lost,       ///< the port failed meanwhile (the lost-port message was shown)
        Aborted     ///< the program is ending; nothing more was written or shown
    };
    struct Result {
        End end = End::Done;
        bool direct = false;   ///< Network Mode Off: one check of the direct reader
        int lastChecked = -1;  ///< the last address checked (-1: none)
        QList<Found> found;
    };

    /// Called before each address with the readers found so far; false stops
    /// the search there (the address is not checked).
    using Next = std::function<bool(int address, const QList<Found>& found)>;

    explicit ReaderSearch(Link& link) : link_(link) {}

    /// Runs the search; the caller holds the line (exclusive()).
    Result run(const Next& next);

    /// Time the presence check allows a silent address before the next one.
    static constexpr int SilentAddressMs = 100;

private:
    /// The identification of the reader at the address set now; none when
    /// it does not answer the request.
    std::optional<QByteArray> identification();

    Link& link_;
};

}  // namespace orv
