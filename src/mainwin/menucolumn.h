#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace orv {

struct State;

/// The menu column of the main window: one entry label per screen
/// (`Label38(0)` to `Label38(13)`), stacked without gaps, and the pointer image
/// `Image2` beside the highlighted or selected entry. It draws the selection
/// (green, the entry of new_screen), the highlight of the pointer or the arrow
/// keys (blue) and keeps hover_flags, hover_active and menu_cursor. Choosing a
/// screen is the main window's: a click is handed on as entryClicked.
class MenuColumn : public QWidget {
    Q_OBJECT
public:
    MenuColumn(State& state, const QStringList& captions, QWidget* parent = nullptr);

    int count() const { return int(entries_.size()); }
    QLabel* entry(int index) const { return entries_.value(index); }
    QLabel* pointerImage() const { return image2_; }
    /// The menu index the pointer image is level with.
    int pointerEntry() const;

    /// Colours every entry (the selected one green, the others black), clears
    /// every highlight flag and puts the pointer image level with the selected entry.
    void nohighlights();
    /// The pointer over entry Index: highlights it unless it is the selected one.
    void Label38_MouseMove(int Index);
    /// The pointer outside the entries: the first such move after a highlight removes it.
    void pointerElsewhere();
    /// Moves the keyboard highlight one entry up (-1) or down (+1).
    void moveHighlight(int step);
    /// The first entry number (1 to count) with its highlight flag set, or 0.
    int flaggedEntry() const;

    /// The designed sizes; the column and its entries grow where the font
    /// needs more room (the entries stay stacked without gaps).
    static constexpr int WidthPx = 158;       // 2370 twips
    static constexpr int EntryHeightPx = 23;  // 345 twips
    int entryHeight() const { return entryHeight_; }

Q_SIGNALS:
    /// A full left click (press and release) on entry index.
    void entryClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The column's own background counts as a move elsewhere. Leaving the
    /// column does not: a pointer that lands on a control inside a screen
    /// leaves the highlight as it is.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setEntryColour(int index, const QColor& colour);
    void placePointer(int index);
    /// Clears every highlight flag and colours all but the selected entry black.
    void clearHighlights();

    State& state_;
    QList<QLabel*> entries_;
    QLabel* image2_ = nullptr;
    int pressedEntry_ = -1;
    int entryHeight_ = EntryHeightPx;
};

}  // namespace orv
