#pragma once

#include "mainwin/menucolumn.h"
#include "mainwin/screentable.h"
#include "widgets/services.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSessionManager;
class QSettings;
class QStackedWidget;
class QTimer;

namespace orv {

class KeyPreview;
class ReceiveTimer;
class Screen;

/// The main window "ORV": the menu column on the left, one screen at a time
/// on the right. It builds every screen from its row of the screen table and
/// shows them; the screens do their own set-up. Closing it ends the program.
///
/// The window sees every key before the focused control (key preview) and
/// passes it on: Up and Down walk the menu, Enter opens the highlighted entry,
/// F1, F2 and Esc go to the screen shown.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    /// Builds the window and its screens and runs the start-up sequence (the
    /// port is opened at its end; a port that does not open is reported by the
    /// first command). services.timer3 must be set; services.window becomes this.
    MainWindow(Services& services, ScreenTable rows, QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString windowTitleText();

    Services& services() { return svc_; }
    const ScreenTable& rows() const { return rows_; }
    /// The screen with this container name, or nullptr.
    Screen* screen(const QString& container) const;
    /// The container shown now (nullptr between nowindow and the next screen).
    Screen* currentScreen() const;
    MenuColumn* menu() const { return menu_; }
    QLabel* menuEntry(int index) const { return menu_->entry(index); }
    /// The menu index (0 to 13) the pointer image is level with.
    int pointerEntry() const { return menu_->pointerEntry(); }

    // --- navigation -----------------------------------------------------------
    /// A click on menu entry Index: refused with a message while the poll of
    /// Protocol Test, a download or an upload runs; otherwise the entry becomes
    /// the selected one and its screen is shown (again, if shown).
    void Label38_Click(int Index);
    /// The pointer over the window or a screen's empty area: the first such
    /// move after a highlight removes it.
    void Form_MouseMove();
    /// Key preview (Up, Down, F1, F2, Esc); the key goes on to the focused control.
    void Form_KeyDown(int key);
    /// Key preview of typed characters: Enter (13) opens the highlighted entry.
    void Form_KeyPress(int character);

    /// Shows the screen of a menu index with its set-up steps: Timer3 off,
    /// nowindow, beforeShow, visible, cur_screen, afterShow, Timer3 on where
    /// the screen's row says so.
    void display_window(int index);
    /// Switches Timer3 off and hides every screen; always true.
    bool nowindow();

    static constexpr int WindowWidthPx = 734;  // 11010 twips
    /// The size of a first run, and the smallest the window can be made;
    /// both shrink to what fits on a smaller (or larger scaled) screen, and
    /// the screen area then scrolls.
    static constexpr QSize DefaultSize{WindowWidthPx, 560};
    static constexpr QSize MinimumSize{WindowWidthPx, 520};
    /// Room kept for the window system's title bar and borders.
    static constexpr QSize FrameAllowance{16, 48};
    /// How much of a window must lie on a screen for it to count as there.
    static constexpr QSize VisiblePart{120, 40};
    /// The settings keys of the window's size and place.
    static constexpr const char* GeometryKey = "window/geometry";
    static constexpr const char* FrameKey = "window/frame";

    /// wanted, made to fit in available with room for the window's frame.
    static QSize fitted(const QSize& wanted, const QRect& available);
    /// Whether enough of frame lies on one of the screens present.
    static bool onSomeScreen(const QRect& frame);
    /// Keeps the window's size, place and maximized state in settings.
    void savePlacement(QSettings& settings) const;
    /// The size and place kept by savePlacement, when the place is still on
    /// a screen present; otherwise the default size, centred. False then.
    bool restorePlacement(const QSettings& settings);
    /// The scroll area around the screens.
    QScrollArea* screenArea() const { return screenArea_; }

    // --- quitting -------------------------------------------------------------------
    /// The question a close request asks while a transfer, a clear, a poll
    /// cycle or a hardware test runs ("A download to reader 5 is running (46
    /// of 120 records). Stop it and quit?"); empty while nothing does.
    QString quitQuestion() const;
    /// The question's box while it is open (object name "quitQuestion"), or nullptr.
    QMessageBox* quitQuestionBox() const { return question_; }
    /// Ends what runs as its Cancel or Stop (F2) ends it, without messages,
    /// then closes the port and quits; at once when nothing runs. A close
    /// request meanwhile quits at once.
    void stopAndQuit();
    /// The count-th signal to end the program (SIGTERM, SIGINT, SIGHUP): the
    /// first stops what runs and quits, as Stop and Quit does; the next quits
    /// at once.
    void interrupted(int count);
    /// Quits now: every wait returns at once and its handler unwinds quietly,
    /// the port is closed and every window with it.
    void quitNow();

    static QString stopAndQuitCaption() { return QStringLiteral("Stop and Quit"); }
    static QString keepRunningCaption() { return QStringLiteral("Keep Running"); }
    /// How long a stop may take before the program quits at once: more than
    /// a record's reply limit and the line's latency.
    static constexpr int StopWaitMs = 12000;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    /// The default size, fitted to the screen, centred on it.
    void placeDefault();
    /// Makes page the stack's current one, and the one its size follows.
    void showInStack(QWidget* page);
    /// The available area of the window's screen (the primary one before it shows).
    QRect availableArea() const;
    /// The checks of a click or Enter, in order; false after showing the message.
    bool screenChangeAllowed();
    void choose(int number);
    /// Opens the quit question, window-modal, without waiting for its answer:
    /// what runs goes on meanwhile, its counts in the question follow it, and
    /// the question closes once it has ended.
    void askToQuit(const QString& question);
    /// Something runs that a quit must stop first.
    bool workRuns() const;
    /// The session is ending: asks where it may, otherwise stops and quits.
    void sessionEnding(QSessionManager& manager);

    Services& svc_;
    ScreenTable rows_;
    MenuColumn* menu_ = nullptr;
    QScrollArea* screenArea_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* blank_ = nullptr;
    QList<Screen*> screens_;
    KeyPreview* keyPreview_ = nullptr;
    bool closing_ = false;
    bool stopping_ = false;  ///< Stop and Quit waits for what runs to end
    QPointer<QMessageBox> question_;
    QTimer* stopWatch_ = nullptr;  ///< while stopping: quits once nothing runs
    qint64 stopSinceMs_ = 0;
};

}  // namespace orv
