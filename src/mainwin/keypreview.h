#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace orv {

/// Key preview: an application event filter that hands every key press of one
/// window to that window first and lets it go on to the focused control. A
/// press is taken where Qt delivers it first (the keyboard grabber, else the
/// window's focus widget, else the window itself); the copies Qt offers again
/// to each parent while the press propagates are left alone, also when the
/// press ran a long handler that let other keys through meanwhile.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* window, std::function<void(int key)> preview);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* firstReceiver() const;

    QWidget* window_;
    std::function<void(int key)> preview_;
};

}  // namespace orv
