/*
 * Compares the receiver of a key press with the widget Qt delivers to first, and runs the callback
 * only on a match.
 */
#include "mainwin/keypreview.h"

#include <QKeyEvent>
#include <QWidget>

namespace orv {

KeyPreview::KeyPreview(QWidget* window, std::function<void(int key)> preview)
    : QObject(window),
      window_(window),
      preview_(std::move(preview))
{
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == firstReceiver())
        preview_(static_cast<QKeyEvent*>(event)->key());
    return false;
}

QObject* KeyPreview::firstReceiver() const
{
    // With the grabber in another window, nullptr matches no receiver, so the preview stays
    // silent.
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber->window() == window_ ? grabber : nullptr;
    QWidget* focus = window_->focusWidget();
    return focus ? focus : window_;
}

}  // namespace orv
