#pragma once

#include <QString>

namespace orv {

/// Why an open failed, as far as the device tells: the user may not use it,
/// another program holds it, there is no such device, or anything else.
enum class OpenFailure { None, PermissionDenied, Busy, Missing, Other };

/// Why the port last failed: what failed, on which device, and the operating
/// system's own reason (the port's errorString, e.g. "Permission denied"). The
/// messages keep the program's wording; this says why, for a box's detail or a log.
struct LinkError {
    enum class What {
        None,  ///< the last open succeeded
        Open,  ///< opening the port failed
        Lost,  ///< the open port failed (an unplugged adapter)
    };
    What what = What::None;
    QString device;
    QString reason;
    /// With What::Open: the kind of failure, which decides the advice shown.
    OpenFailure failure = OpenFailure::None;

    /// One line: "Cannot open DEVICE: REASON" or "DEVICE stopped working: REASON";
    /// empty when nothing failed.
    QString text() const
    {
        switch (what) {
        case What::Open:
            return QStringLiteral("Cannot open %1: %2").arg(device, reason);
        case What::Lost:
            return QStringLiteral("%1 stopped working: %2").arg(device, reason);
        case What::None:
            break;
        }
        return {};
    }
};

}  // namespace orv
