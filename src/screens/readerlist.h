#pragma once

#include "config/readersearch.h"

#include <QDialog>

#include <functional>

class QListWidget;

namespace orv {

/// The readers a search found, one line each: address and identification.
/// Choosing one (a double click, Enter or OK) hands its address to chosen.
class ReaderListDialog : public QDialog {
    Q_OBJECT
public:
    /// heading: what was searched (shown above the list and read with it).
    ReaderListDialog(const QList<ReaderSearch::Found>& found, const QString& heading, QWidget* parent = nullptr);

    /// The line of a reader: "Address 3: W READER 1" (the identification as
    /// received, control characters in caret notation).
    static QString lineOf(const ReaderSearch::Found& reader);

    std::function<void(int address)> chosen;

private:
    QListWidget* list_ = nullptr;
};

}  // namespace orv
