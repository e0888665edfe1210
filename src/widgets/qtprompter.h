#pragma once

#include "link/eventpump.h"
#include "link/prompter.h"

#include <functional>

class QWidget;

namespace orv {

/// Modal boxes and file dialogs with Qt widgets. Boxes carry the program's name
/// as their title. Once the program is ending, or stops what runs in order to
/// quit, nothing is shown any more.
class QtPrompter : public Prompter {
public:
    QtPrompter(const EventPump& pump, QWidget* parent = nullptr) : pump_(pump), parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    /// While quiet() holds (the program stops what runs in order to quit),
    /// nothing is shown either: messages pass, questions get No or Cancel.
    void setQuiet(std::function<bool()> quiet) { quiet_ = std::move(quiet); }

    void message(const QString& text) override;
    bool okCancel(const QString& text) override;
    bool yesNo(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    std::optional<QString> fileDialog(const FileDialogSpec& dialog) override;

    static QString title();

private:
    const EventPump& pump_;
    QWidget* parent_;
    std::function<bool()> quiet_;

    /// Nothing is shown any more.
    bool silent() const { return pump_.aborted() || (quiet_ && quiet_()); }
};

}  // namespace orv
