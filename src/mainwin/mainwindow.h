#pragma once

#include "mainwin/services.h"

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace orv {

class Screen;

/// The main window "ORV": the menu column on the left, one screen at a time
/// on the right, the shared state and the link. Closing it ends the program.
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
    /// The container shown now.
    Screen* currentScreen() const;
    QLabel* menuEntry(int index) const { return menu_.value(index); }
    QLabel* pointerImage() const { return image2_; }

    /// Shows the screen of a menu index (0 to 13) with its set-up steps.
    void display_window(int index);
    /// Colours every entry: the selected one green, the others black; the
    /// pointer image goes level with the selected entry.
    void nohighlights();

    static constexpr int MenuWidthPx = 158;   // 2370 twips
    static constexpr int EntryHeightPx = 23;  // 345 twips
    static constexpr int WindowWidthPx = 734; // 11010 twips

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void buildMenu();
    void setEntryColour(int index, const QColor& colour);
    void placePointer(int index);

    State& state_;
    Link& link_;
    Services services_;
    QWidget* menuColumn_ = nullptr;
    QList<QLabel*> menu_;
    QLabel* image2_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QList<Screen*> screens_;
    bool closing_ = false;
};

}  // namespace orv
