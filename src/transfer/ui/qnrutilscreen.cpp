#include "transfer/ui/qnrutilscreen.h"

#include "files/ui/accesseditor.h"
#include "files/ui/scheduleeditor.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
const BoxDef boxes[] = {
    {"Access List",
     "accessListGroup",
     {{"Command1", "Edit/Modify"}, {"Command7", "Download"}, {"Command10", "Upload"}, {"Command17", "Clear"}}},
    {"Log", "logGroup", {{"Command8", "Upload"}, {"Command9", "Clear"}}},
    {"Schedules", "schedulesGroup", {{"Command12", "Edit/Modify"}, {"Command4", "Download"}}},
};

ProgressLabel labelProgress(QLabel* label)
{
    return ProgressLabel{[label](const QString& text) {
                             label->setText(text);
                             label->repaint();
                         },
                         [label](bool visible) {
                             label->setVisible(visible);
                             if (visible)
                                 label->repaint();
                         }};
}
}  // namespace

QnrUtilScreen::QnrUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      label28_(kit::valueLabel(this, "Label28", QStringLiteral("Progress"))),
      download_(services.state, services.link, labelProgress(label28_)),
      upload_(services.state, services.link, labelProgress(label28_)),
      logUpload_(services.state, services.link, labelProgress(label28_)),
      clear_(services.state, services.link),
      schedules_(services.state, services.link, labelProgress(label28_))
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
            QPushButton* w = kit::button(box, b.object, caption, title, title + QStringLiteral(": ") + caption);
            w->setMinimumWidth(120);
            col->addWidget(w);
            buttons_.append(w);
        }
        col->addStretch();
        row->addWidget(box, 1, Qt::AlignTop);
    }
    body()->addSpacing(12);
    body()->addLayout(row);
    body()->addSpacing(20);

    auto* noteHeading = new QLabel(QStringLiteral("Note on uploading/downloading..."), this);
    noteHeading->setObjectName(QStringLiteral("noteHeading"));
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

    label28_->setFont(bold);
    label28_->setAlignment(Qt::AlignHCenter);
    label28_->hide();
    body()->addWidget(label28_);
    body()->addStretch();

    connect(button(QStringLiteral("Command1")), &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(button(QStringLiteral("Command7")), &QPushButton::clicked, this,
            [this] { download_.run(recordLengthText()); });
    connect(button(QStringLiteral("Command10")), &QPushButton::clicked, this, [this] { upload_.run(); });
    connect(button(QStringLiteral("Command17")), &QPushButton::clicked, this,
            [this] { clear_.run(ClearKind::accessList()); });
    connect(button(QStringLiteral("Command12")), &QPushButton::clicked, this, [this] {
        if (!scheduleEditor_)
            scheduleEditor_ = new ScheduleEditor(svc, svc.window ? svc.window : this);
        scheduleEditor_->showEditor();
    });
    connect(button(QStringLiteral("Command4")), &QPushButton::clicked, this, [this] { schedules_.run(); });
    connect(button(QStringLiteral("Command8")), &QPushButton::clicked, this,
            [this] { logUpload_.run(LogUploadKind::qnr()); });
    connect(button(QStringLiteral("Command9")), &QPushButton::clicked, this,
            [this] { clear_.run(ClearKind::qnrLog()); });
}

void QnrUtilScreen::beforeShow()
{
    label28_->hide();
}

QPushButton* QnrUtilScreen::button(const QString& name) const
{
    for (QPushButton* b : buttons_) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

QString QnrUtilScreen::recordLengthText() const
{
    return svc.state.recordlength;
}

void QnrUtilScreen::Command1_Click()
{
    if (!editor_)
        editor_ = new AccessEditor(svc, svc.window ? svc.window : this);
    editor_->showEditor();
}

}  // namespace orv
