#pragma once

#include "mainwin/services.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace orv {

class ReceiveTimer;
class Screen;

/// The main window "ORV": the menu column on the left, one screen at a time
/// on the right, the shared state and the link. Closing it ends the program.
///
/// The window sees every key before the focused control (key preview) and
/// passes it on: Up and Down walk the menu, Enter opens the highlighted entry,
/// F1 and F2 start and stop the two test screens.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    /// Builds the window and runs the start-up sequence (the port is opened
    /// at its end; a port that does not open is reported by the first command).
    MainWindow(State& state, Link& link, QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString windowTitleText();

    State& state() { return state_; }
    Link& link() { return link_; }
    Services& services() { return services_; }

    /// The screen with this container name, or nullptr.
    Screen* screen(const QString& container) const;
    /// The container shown now (nullptr between nowindow and the next screen).
    Screen* currentScreen() const;
    QLabel* menuEntry(int index) const { return menu_.value(index); }
    QLabel* pointerImage() const { return image2_; }
    /// The menu index (0 to 13) the pointer image is level with.
    int pointerEntry() const;
    /// Timer3, the receive tick of Terminal Mode and W Hardware Test.
    ReceiveTimer* timer3() const { return timer3_; }

    // --- navigation -----------------------------------------------------------
    /// A click on menu entry Index (0 to 13): refused with a message while the
    /// poll of Protocol Test, a download or an upload runs; otherwise the entry
    /// becomes the selected one and its screen is shown (again, if shown).
    void Label38_Click(int Index);
    /// The pointer over menu entry Index: highlights it unless it is selected.
    void Label38_MouseMove(int Index);
    /// The pointer over the window or a screen container, outside the menu
    /// entries: the first such move after a highlight removes it.
    void Form_MouseMove();
    /// Key preview (Up, Down, F1, F2); the key goes on to the focused control.
    void Form_KeyDown(int key);
    /// Key preview of typed characters: Enter (13) opens the highlighted entry.
    void Form_KeyPress(int character);

    /// Shows the screen of a menu index (0 to 13) with its set-up steps.
    void display_window(int index);
    /// Switches Timer3 off and hides every screen; always true.
    bool nowindow();
    /// Colours every entry: the selected one green, the others black; clears
    /// every highlight flag; the pointer image goes level with the selected entry.
    void nohighlights();

    // --- screen procedures (menu order) ------------------------------------------
    void com_window();
    void wsetup_window();
    void qnparam_window();
    void pxsetup_window();
    void gxsetup_window();
    void term_window();
    void prottest_window();
    void test_window();
    void symbology_window();
    void diag_window();
    void qnrutil_window();
    void pxutil_window();
    void asciichart_window();
    void general_window();

    static constexpr int MenuWidthPx = 158;   // 2370 twips
    static constexpr int EntryHeightPx = 23;  // 345 twips
    static constexpr int WindowWidthPx = 734; // 11010 twips

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class KeyPreview;
    using Step = std::function<void(Screen&)>;

    void Form_Load();
    void buildMenu();
    void setEntryColour(int index, const QColor& colour);
    void placePointer(int index);
    /// The checks of a click or Enter, in order; false after showing the message.
    bool screenChangeAllowed();
    /// Clears every highlight flag and colours all but the selected entry black.
    void clearHighlights();
    /// Moves the keyboard highlight one entry up (-1) or down (+1).
    void moveHighlight(int step);
    /// The first entry number (1 to 14) with its highlight flag set, or 0.
    int flaggedEntry() const;
    /// The common steps of a screen procedure around the screen's own steps.
    void showScreen(int index, const Step& before = {}, const Step& after = {});
    void clickButton(const QString& container, const QString& name);

    State& state_;
    Link& link_;
    Services services_;
    QWidget* menuColumn_ = nullptr;
    QList<QLabel*> menu_;
    QLabel* image2_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* blank_ = nullptr;
    QList<Screen*> screens_;
    ReceiveTimer* timer3_ = nullptr;
    KeyPreview* keyPreview_ = nullptr;
    int pressedEntry_ = -1;
    bool closing_ = false;
};

}  // namespace orv
