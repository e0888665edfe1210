#pragma once

#include "mainwin/services.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orv {

/// One screen of the main window: a container named after its reference name
/// ("com", "diag", ...) with its heading at the top.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(Services& services, const QString& containerName, const QString& heading,
           QWidget* parent = nullptr);

    /// Set-up before the screen is made visible (e.g. resetting fields).
    virtual void beforeShow() {}
    /// Set-up after the screen is visible (e.g. drawing, starting a receive timer).
    virtual void afterShow() {}

    QLabel* headingLabel() const { return heading_; }

protected:
    /// The layout below the heading, for the screen's groups.
    QVBoxLayout* body() const { return body_; }
    Services& svc;

private:
    QLabel* heading_;
    QVBoxLayout* body_;
};

}  // namespace orv
