/*
 * Builds the QN/QNR screen from a table of boxes and buttons, then connects each button by its
 * object name to a click handler. The handlers open the two editors or run a transfer or a clear,
 * and the runs return only once the work has ended. All four transfers share one progress label
 * and one panel; clears are marked by clearing_, which runningWork() and stopWork() pass to the
 * panel.
 */
#include "transfer/ui/qnrutilscreen.h"

#include "files/ui/accesseditor.h"
#include "files/ui/scheduleeditor.h"
#include "transfer/ui/labelprogress.h"
#include "transfer/ui/transferpanel.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace orv {

namespace {
struct ButtonDef {
    const char* object;
    const char* caption;
};
struct BoxDef {
    const char* title;
    const char* object;
    std::initializer_list<ButtonDef> buttons;
};
// One row makes one box, left to right, with its buttons from top to bottom. The object names are
// also the keys of the handler table in the constructor, so a button added or renamed here needs
// its entry changed there too.
const BoxDef boxes[] = {
    {"Access List",
     "accessListGroup",
     {{"Command1", "Edit/Modify"}, {"Command7", "Download"}, {"Command10", "Upload"}, {"Command17", "Clear"}}},
    {"Log", "logGroup", {{"Command8", "Upload"}, {"Command9", "Clear"}}},
    {"Schedules", "schedulesGroup", {{"Command12", "Edit/Modify"}, {"Command4", "Download"}}},
};
}  // namespace

// progress_ and panel_ must be declared in the class before the transfers: members are initialised
// in declaration order, and each panel_->follow(labelProgress(progress_)) call uses both.
QnrUtilScreen::QnrUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      progress_(kit::valueLabel(this, "Label28", QStringLiteral("Progress"))),
      panel_(new TransferPanel(services.state, services.pump, this)),
      accessDownload_(services.state, services.link, panel_->follow(labelProgress(progress_))),
      accessUpload_(services.state, services.link, panel_->follow(labelProgress(progress_))),
      logUpload_(services.state, services.link, panel_->follow(labelProgress(progress_))),
      readerClear_(services.state, services.link),
      scheduleDownload_(services.state, services.link, panel_->follow(labelProgress(progress_)))
{
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    for (const BoxDef& def : boxes) {
        const QString title = QString::fromLatin1(def.title);
        auto* box = kit::group(this, title, def.object);
        auto* col = new QVBoxLayout(box);
        col->setSpacing(8);
        for (const ButtonDef& b : def.buttons) {
            // Two boxes have an "Upload" and a "Clear": the box tells them apart.
            const QString caption = QString::fromLatin1(b.caption);
            // The last argument joins box and caption, giving "Access List: Upload" and "Log:
            // Upload" for two buttons that both read "Upload".
            QPushButton* w = kit::button(box, b.object, caption, title, title + QStringLiteral(": ") + caption);
            w->setMinimumWidth(120);
            col->addWidget(w);
            // button() searches this list, so it has to be filled before the handlers are
            // connected below.
            buttons_.append(w);
        }
        col->addStretch();
        // Equal stretch factors share the width among the boxes; the top alignment lets a box with
        // two buttons stay shorter than the one with four.
        row->addWidget(box, 1, Qt::AlignTop);
    }
    body()->addSpacing(12);
    body()->addLayout(row);
    body()->addSpacing(20);

    auto* noteHeading = new QLabel(QStringLiteral("Note on uploading/downloading..."), this);
    noteHeading->setObjectName(QStringLiteral("noteHeading"));
    // Taken from the heading's own font, so only the weight differs; the progress label gets the
    // same font further down.
    QFont bold = noteHeading->font();
    bold.setBold(true);
    noteHeading->setFont(bold);
    body()->addWidget(noteHeading);
    auto* note = new QLabel(
        QStringLiteral("For readers manufactured prior to 2/1/01, it is suggested to put readers into W mode "
                       "prior to any downloading"),
        this);
    note->setObjectName(QStringLiteral("noteText"));
    note->setWordWrap(true);
    body()->addWidget(note);
    body()->addSpacing(20);

    progress_->setFont(bold);
    progress_->setAlignment(Qt::AlignHCenter);
    // Hidden until a transfer makes it visible through the callbacks of labelProgress().
    progress_->hide();
    body()->addWidget(progress_);
    body()->addWidget(panel_);
    body()->addStretch();

    // A transfer or clear keeps the line itself (its own busy test says why
    // a click does not start it), so every button runs on every click.
    const std::pair<const char*, void (QnrUtilScreen::*)()> handlers[] = {
        {"Command1", &QnrUtilScreen::Command1_Click},   {"Command7", &QnrUtilScreen::Command7_Click},
        {"Command10", &QnrUtilScreen::Command10_Click}, {"Command17", &QnrUtilScreen::Command17_Click},
        {"Command8", &QnrUtilScreen::Command8_Click},   {"Command9", &QnrUtilScreen::Command9_Click},
        {"Command12", &QnrUtilScreen::Command12_Click}, {"Command4", &QnrUtilScreen::Command4_Click},
    };
    // The names must match those in the boxes table, because button() gives nullptr for one it
    // does not find. The handler is copied into the lambda, which outlives this local table.
    for (const auto& [name, handler] : handlers)
        onClick(button(QString::fromLatin1(name)), [this, handler = handler] { (this->*handler)(); });
}

void QnrUtilScreen::beforeShow()
{
    // Clears away what an earlier transfer left showing.
    progress_->hide();
}

QString QnrUtilScreen::runningWork() const
{
    // The panel is told of a clear through the flag, since readerClear_ is not given a progress
    // object to follow.
    return panel_->screenWork(clearing_);
}

void QnrUtilScreen::stopWork()
{
    panel_->stopScreenWork(clearing_);
}

void QnrUtilScreen::functionKey(int key)
{
    // Other keys are ignored here.
    if (key == Qt::Key_Escape)
        panel_->cancel();
}

QPushButton* QnrUtilScreen::button(const QString& name) const
{
    // Compares object names, which are unique in the table, whereas captions such as "Clear" occur
    // twice.
    for (QPushButton* b : buttons_) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

QString QnrUtilScreen::recordLengthText() const
{
    // Read from the shared link state at each click, so a record length changed since the screen
    // was built is the one used.
    return svc.state.recordlength;
}

void QnrUtilScreen::Command1_Click()
{
    // The editor is made on the first click and used again on later ones. It is given the main
    // window as parent when there is one, otherwise this screen.
    if (!accessEditor_)
        accessEditor_ = new AccessEditor(svc, svc.window ? svc.window : this);
    accessEditor_->showEditor();
}

void QnrUtilScreen::Command7_Click()
{
    accessDownload_.run(recordLengthText());
}

void QnrUtilScreen::Command10_Click()
{
    accessUpload_.run();
}

void QnrUtilScreen::Command17_Click()
{
    // Set for as long as run() takes and restored on every return, so that runningWork() and
    // stopWork() see the clear while it runs.
    const QScopedValueRollback<bool> clearing(clearing_, true);
    // This kind sends "cd" and tests for a busy line before the port, so with both a busy line and
    // a closed port the busy message is the one shown.
    readerClear_.run(ClearKind::accessList());
}

void QnrUtilScreen::Command8_Click()
{
    logUpload_.run(LogUploadKind::qnr());
}

void QnrUtilScreen::Command9_Click()
{
    // The same flag serves both clears of this screen.
    const QScopedValueRollback<bool> clearing(clearing_, true);
    // This kind sends "cl" and tests the port before the busy line, the reverse of the access list
    // clear.
    readerClear_.run(ClearKind::qnrLog());
}

void QnrUtilScreen::Command12_Click()
{
    // Made on first use and kept, as the access editor is.
    if (!scheduleEditor_)
        scheduleEditor_ = new ScheduleEditor(svc, svc.window ? svc.window : this);
    scheduleEditor_->showEditor();
}

void QnrUtilScreen::Command4_Click()
{
    scheduleDownload_.run();
}

}  // namespace orv
