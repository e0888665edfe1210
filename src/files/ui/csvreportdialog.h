#pragma once

#include "files/accesscsv.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace orv {

class CsvProblemModel;

/// The report of a CSV file read for the access list editor: a summary line,
/// the problems (row, column, level, problem) in a list, and the buttons.
/// With an error nothing can be imported: Close only. Otherwise Import (the
/// dialog is accepted) and Cancel. Esc and the close box cancel. Shown
/// modally; the call returns at once, and finished() says how it ended.
class CsvReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CsvReportDialog(QWidget* parent);

    /// Shows the report of the file at path; unsaved says the editor's list
    /// has changes that importing would replace.
    void showReport(const QString& path, const access::CsvReport& report, bool unsaved);

    QLabel* summary() const { return summary_; }
    QTableView* problems() const { return problems_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }

    /// The summary line for a report: what was read and what it means.
    static QString summaryText(const QString& path, const access::CsvReport& report, bool unsaved);

private:
    QLabel* summary_ = nullptr;
    QTableView* problems_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* cancel_ = nullptr;
    CsvProblemModel* model_ = nullptr;
};

}  // namespace orv
