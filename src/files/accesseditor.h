#pragma once

#include "widgets/services.h"

#include <QDialog>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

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
    void new_Click();
    /// Double-click in the list, or Enter on a row.
    void pop1_DblClick();

    /// The list may differ from the file: False when shown and after Save,
    /// True each time the employee dialog opens.
    bool filechanged = false;
    const QString& accessfile() const { return accessfile_; }
    const QString& selectedid() const { return selectedid_; }

    QTreeWidget* list() const { return pop1_; }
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
    void sortBy(int column);
    /// Sorts the whole list by the sort column, if one is chosen.
    void resort();
    /// Where a row whose sort cell is `cell` belongs, with the list sorted by
    /// the sort column, counted among the other rows (row `self` of the list
    /// left out; -1 for a new row). The place a stable full sort gives it: after
    /// the rows that compare equal to it and stood before it, before those that
    /// stood after it (a new row counts as the last one). A binary search.
    int sortedPlace(QStringView cell, int self) const;
    std::optional<QString> askSavePath();

    Services& svc;
    QMenuBar* menuBar_ = nullptr;
    QTreeWidget* pop1_ = nullptr;
    ModAccess* modaccess_ = nullptr;
    QTreeWidgetItem* editing_ = nullptr;  // the row the modify form shows
    QString accessfile_;
    QString selectedid_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace orv
