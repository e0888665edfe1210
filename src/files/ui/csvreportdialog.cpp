/*
 * Shows what reading a CSV file produced and lets the user accept or refuse the import.
 * showReport() turns the report into a summary text, hands the problems to a table model and sets
 * the buttons according to whether the report is ok. The dialog changes no employee list itself:
 * its buttons only accept or reject, and whoever opened it acts on that result.
 */
#include "files/ui/csvreportdialog.h"

#include "widgets/kit.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

namespace {
// Gives a count with its noun, adding a plain "s" unless the count is 1: "1 error", "0 errors", "3
// errors". Only nouns with a regular plural fit.
QString counted(qsizetype n, const char* one)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one)).arg(n == 1 ? "" : "s");
}
}  // namespace

/// The problems of a report as a list of four columns, made on demand: a
/// file of many bad rows costs no widget per row.
class CsvProblemModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole list as a model reset, so a view drops its selection and scrolls through
    // the new problems without keeping indexes into the old ones.
    void setProblems(QList<access::CsvProblem> problems)
    {
        beginResetModel();
        problems_ = std::move(problems);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(problems_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const access::CsvProblem& p = problems_.at(index.row());
        switch (index.column()) {
        case 0:
            // Row numbers count from 1; 0 or less means the problem belongs to no single row and
            // shows a dash.
            return p.row > 0 ? QString::number(p.row) : QStringLiteral("-");
        case 1:
            // Columns count from 0, unlike rows, so 0 is a real column here and only a negative
            // value shows the dash.
            return p.column >= 0 ? access::columnName(p.column) : QStringLiteral("-");
        case 2:
            return p.isError() ? QStringLiteral("Error") : QStringLiteral("Warning");
        default:
            return p.text();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The order must match the cases in data(), and the number of names the 4 in
        // columnCount(), which bounds the section used as index.
        static const char* const names[] = {"Row", "Column", "Level", "Problem"};
        return QString::fromLatin1(names[section]);
    }

private:
    QList<access::CsvProblem> problems_;
};

CsvReportDialog::CsvReportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("csvreport"));
    setWindowTitle(QStringLiteral("Import CSV File"));
    setWindowModality(Qt::ApplicationModal);

    summary_ = kit::valueLabel(this, "summary", QStringLiteral("Summary"));
    summary_->setWordWrap(true);
    model_ = new CsvProblemModel(this);
    problems_ = new QTableView(this);
    problems_->setObjectName(QStringLiteral("problems"));
    problems_->setAccessibleName(QStringLiteral("Problems"));
    problems_->setModel(model_);
    problems_->setSelectionBehavior(QAbstractItemView::SelectRows);
    problems_->setSelectionMode(QAbstractItemView::SingleSelection);
    problems_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of stepping through its cells.
    problems_->setTabKeyNavigation(false);
    problems_->setWordWrap(false);
    // Every row one line high.
    problems_->verticalHeader()->hide();
    // The style's own minimum could be taller than a line of text and would override the default
    // size set below, so it is lowered first.
    problems_->verticalHeader()->setMinimumSectionSize(1);
    problems_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    problems_->verticalHeader()->setDefaultSectionSize(problems_->fontMetrics().height() + 4);
    problems_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    problems_->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics fm(problems_->font());
    // The first three columns get widths measured from sample texts, which spares a pass over all
    // rows; the problem text takes the rest through the stretched last section.
    problems_->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("0000000")) + 12);
    problems_->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Column")) + 16);
    problems_->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("Warning")) + 16);

    auto* buttons = new QDialogButtonBox(this);
    import_ = kit::button(this, "Import", QStringLiteral("Import"),
                          QStringLiteral("Replace the list with the file's employees"));
    cancel_ = kit::button(this, "Cancel", QStringLiteral("Cancel"));
    buttons->addButton(import_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    connect(import_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(problems_, 1);
    layout->addWidget(buttons);
    resize(720, 360);
}

// Builds the text in up to two parts: the outcome, then how the file was read. Two errors and one
// warning in a.csv begin "2 errors and 1 warning in a.csv."; one employee without warnings begins
// "1 employee read from a.csv, no problems found." The values go into a single arg() call, which
// replaces all markers in one pass, so a path that contains "%1" is not itself filled in.
QString CsvReportDialog::summaryText(const QString& path, const access::CsvReport& report, bool unsaved)
{
    QString text;
    if (!report.ok()) {
        text = QStringLiteral("%1%2 in %3.\nNothing is imported while the file has errors: correct them in the file "
                              "and import it again.")
                   .arg(counted(report.errors, "error"),
                        report.warnings > 0 ? QStringLiteral(" and ") + counted(report.warnings, "warning") : QString(),
                        path);
    } else {
        text = QStringLiteral("%1 read from %2, %3.\nImport replaces the list with them%4.")
                   .arg(counted(report.records, "employee"), path,
                        report.warnings > 0 ? counted(report.warnings, "warning") : QStringLiteral("no problems found"),
                        report.warnings > 0 ? QStringLiteral(", the names cut") : QString());
        // Only said when the import is possible; with errors the list stays as it is and nothing
        // would be lost.
        if (unsaved)
            text += QStringLiteral(" The changes to the list have not been saved and are lost.");
    }
    // How the file was read, so that a wrong guess is seen at once.
    if (report.rows > 0) {
        // Left out for a file without rows.
        text += QStringLiteral("\nRead as %1, fields separated by '%2'%3.")
                    .arg(report.encodingName(), QString(QLatin1Char(report.separator)),
                         report.header ? QStringLiteral(", with a header row") : QString());
    }
    return text;
}

// Sets the texts and the Import button's visibility for both outcomes, so nothing from an earlier
// report stays when the dialog is shown again.
void CsvReportDialog::showReport(const QString& path, const access::CsvReport& report, bool unsaved)
{
    summary_->setText(summaryText(path, report, unsaved));
    model_->setProblems(report.problems);
    // With an error there is nothing to import: the one button closes.
    import_->setVisible(report.ok());
    cancel_->setText(report.ok() ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    // The accessible name follows the text, or a screen reader could go on announcing the other
    // label.
    cancel_->setAccessibleName(cancel_->text());
    show();
    activateWindow();
    // Enter takes the button that has the focus: Import, or Close.
    QPushButton* first = report.ok() ? import_ : cancel_;
    // The choice follows the same test as the visibility above, so the default and the focus never
    // go to the hidden Import button.
    first->setDefault(true);
    first->setFocus();
}

}  // namespace orv
