#pragma once

#include "files/accesscsv.h"
#include "widgets/services.h"

#include <QDialog>
#include <QPersistentModelIndex>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QTableView;

namespace orv {

class AccessListModel;
class CsvReportDialog;
class ModAccess;

/// The access list editor window `access`: the employees of one access list
/// file in a three-column list (pop1), File Open and Save, New Employee, and a
/// double-click (or Enter) on a row to change or delete it. It never talks to
/// a reader. Shown modally; each showing starts with an empty list, while the
/// file name opened last and the row clicked last are kept.
class AccessEditor : public QDialog {
    Q_OBJECT
public:
    AccessEditor(Services& services, QWidget* parent);

    /// A new showing: the list empty, filechanged False, caption "Access List",
    /// shown modally (the call returns at once).
    void showEditor();

    /// Empties the list and reads the file into it, one row per line. A file
    /// that cannot be read is reported and leaves the list as it was.
    bool loadup(const QString& fname);
    /// Writes every row, in the list's order, as access list lines. Saves
    /// through a temporary file, so a failed save leaves the old file whole;
    /// the failure is reported, naming the file.
    bool saveTo(const QString& path);

    void fopen_Click();
    void fsave_Click();
    /// File, Import CSV...: asks for a CSV file, reads and checks it, and
    /// shows its report; the list is replaced only when the user imports it
    /// from there (see importReport).
    void fimport_Click();
    /// File, Export CSV...: asks for a file and writes the list to it as CSV
    /// (UTF-8, a header row), in one step; a failure is reported.
    void fexport_Click();
    /// Writes the list as CSV to path; false (reported) when it cannot.
    bool exportTo(const QString& path);
    /// The report of the last CSV file read, while it is shown.
    CsvReportDialog* importReport() const { return report_; }
    void new_Click();
    /// Double-click in the list, or Enter on a row.
    void pop1_DblClick();

    /// The list may differ from the file: False when shown and after Save,
    /// True each time the employee dialog opens.
    bool filechanged = false;
    const QString& accessfile() const { return accessfile_; }
    const QString& selectedid() const { return selectedid_; }

    QTableView* list() const { return pop1_; }
    AccessListModel* listModel() const { return model_; }
    ModAccess* employeeDialog() const { return modaccess_; }
    /// The rows as they would be saved: ID, name and schedule of each, in order.
    QList<QList<QByteArray>> rows() const;

protected:
    /// Every way of closing (close box, Esc) asks about a changed list first.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(const QString& id, const QString& name, const QString& schedule);
    void changeRow(const QString& id, const QString& name, const QString& schedule);
    void deleteRow();
    /// A header click: that column ascending, or the other way round when it
    /// is the sort column already.
    void sortBy(int column);
    void showSortIndicator();
    std::optional<QString> askSavePath();
    /// The report closed: Import replaces the list with the file's rows.
    void importFinished(int result);

    Services& svc;
    QMenuBar* menuBar_ = nullptr;
    QTableView* pop1_ = nullptr;
    AccessListModel* model_ = nullptr;
    ModAccess* modaccess_ = nullptr;
    CsvReportDialog* report_ = nullptr;
    std::optional<access::CsvImport> imported_;  // the file the report shows
    QString importedFrom_;
    QPersistentModelIndex editing_;  // the row the modify form shows
    QString accessfile_;             // the file last opened or saved
    QString selectedid_;
};

}  // namespace orv
