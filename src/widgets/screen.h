#pragma once

#include "widgets/screenrow.h"
#include "widgets/services.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace orv {

/// One screen of the main window: a container named after its reference name
/// ("com", "diag", ...) with its heading at the top, both taken from the row of
/// the screen table it is built from. The main window shows it through that
/// row: beforeShow, made visible, cur_screen set, afterShow, then the receive
/// tick when the row asks for it.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(Services& services, const ScreenRow& row, QWidget* parent = nullptr);

    /// Set-up before the screen is made visible (e.g. resetting fields).
    virtual void beforeShow() {}
    /// Set-up after the screen is visible (e.g. drawing, clearing a display).
    virtual void afterShow() {}
    /// F1, F2 or Esc pressed while the screen is shown (the window's key preview).
    virtual void functionKey(int key) { Q_UNUSED(key) }
    /// The screen needs every key for itself: the menu keys do not act on it.
    virtual bool wantsEveryKey() const { return false; }
    /// What runs on this screen that a quit must end first, as the question
    /// before quitting names it ("A download to reader 5 is running (46 of 120
    /// records)"); empty while nothing does.
    virtual QString runningWork() const { return {}; }
    /// Ends what runningWork() names as its own Cancel or Stop would: after
    /// the record or the exchange in flight.
    virtual void stopWork() {}

    QLabel* headingLabel() const { return heading_; }
    /// Whether the screen gives the room the window grows by to its content
    /// (see growWithWindow); otherwise its groups keep their natural size.
    bool grows() const { return grows_; }

    /// Marks a drawing area of the screen that counts as the screen's empty area
    /// for the menu: a pointer move over it removes a menu highlight, as over the
    /// screen's background (moves over the controls leave it).
    static void markPointerArea(QWidget* area);
    static bool isPointerArea(const QWidget* w);

    /// Connects a button that talks to a reader: its handler runs as one
    /// exclusive exchange (see exclusive()), so a click while another exchange
    /// waits is ignored.
    template <class Fn>
    static void onCommand(QAbstractButton* button, QObject* context, LinkState& state, Fn handler)
    {
        QObject::connect(button, &QAbstractButton::clicked, context, [&state, handler] { exclusive(state, handler); });
    }

protected:
    template <class Fn>
    void onCommand(QAbstractButton* button, Fn handler)
    {
        onCommand(button, this, svc.state, std::move(handler));
    }
    /// Connects a button whose handler runs on every click: one that does not
    /// talk to a reader, or whose operation keeps the line itself (a test
    /// tool's Start refuses while the line is busy; its Stop must act while
    /// the test waits).
    template <class Fn>
    void onClick(QAbstractButton* button, Fn handler)
    {
        QObject::connect(button, &QAbstractButton::clicked, this, std::move(handler));
    }
    /// The layout below the heading, for the screen's groups. It keeps its
    /// natural width at the left of the screen unless growWithWindow is called.
    QVBoxLayout* body() const { return body_; }
    /// For a screen that holds content (a display, a table, a text): the
    /// heading and body take the screen's whole width as the window grows.
    void growWithWindow();
    /// Clicks the button with this object name, when there is one.
    void clickButton(const QString& name);
    Services& svc;

private:
    QHBoxLayout* outer_;
    QVBoxLayout* block_;
    QLabel* heading_;
    QVBoxLayout* body_;
    QSpacerItem* room_;
    bool grows_ = false;
};

}  // namespace orv
