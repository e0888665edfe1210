/*
 * Builds the dialog that edits a hardware test profile as a grid of text fields, and moves its
 * contents between those fields, a profile::Profile and a file. Loading goes from the file through
 * profile::load and setFields into the grid; saving goes back through fields and bytesOf before
 * anything is written. The two conversions, shown and bytesOf, must stay inverses, or a profile
 * would change by being loaded and saved. Only a load or save that succeeds reaches chosen, which
 * stores the path in the shared state and then signals it.
 */
#include "testtools/ui/profileeditor.h"

#include "disk/safefile.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

ProfileEditor::ProfileEditor(Services& services, QWidget* parent) : QDialog(parent), svc(services)
{
    setObjectName(QStringLiteral("profile"));
    // Set before the window is first shown, because Qt applies a change of modality only at the
    // next show.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Test Profile"));

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("User Profile for Hardware Test"), this);
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    heading->setFont(f);
    outer->addWidget(heading);

    auto* grid = new QGridLayout;
    const QString columns[] = {QStringLiteral("Caption"), QStringLiteral("Command"), QStringLiteral("Wait (ms)")};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(columns[c], this), 0, c + 1);
    for (int i = 0; i < profile::Steps; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1), this), i + 1, 0);
        // Indexed by column, so c picks both the member array and the object name: c = 1, i = 4
        // fills commands_[4] and names it "Text2(4)", labelled "Command of step 5".
        std::array<QLineEdit*, profile::Steps>* tables[] = {&captions_, &commands_, &waits_};
        for (int c = 0; c < 3; ++c) {
            const QByteArray name = QStringLiteral("Text%1(%2)").arg(c + 1).arg(i).toLatin1();
            const QString label = QStringLiteral("%1 of step %2").arg(columns[c]).arg(i + 1);
            QLineEdit* e = kit::lineField(this, name.constData(), label, int(profile::MaxLineBytes), false);
            (*tables[c])[i] = e;
            grid->addWidget(e, i + 1, c + 1);
        }
        commands_[i]->installEventFilter(this);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("F9 for a NULL"), this));
    row->addStretch(1);
    QPushButton* load = kit::button(this, "Command1", QStringLiteral("Load"));
    QPushButton* save = kit::button(this, "Command2", QStringLiteral("Save"));
    QPushButton* close = kit::button(this, "CommandClose", QStringLiteral("Close"));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a field
    // would click one of them.
    load->setAutoDefault(false);
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    row->addWidget(load);
    row->addWidget(save);
    row->addWidget(close);
    outer->addLayout(row);
    connect(load, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ProfileEditor::showEditor()
{
    for (int i = 0; i < profile::Steps; ++i) {
        captions_[i]->clear();
        commands_[i]->clear();
        waits_[i]->clear();
    }
    // Modal to the whole program, and the call returns at once.
    QDialog::show();
    activateWindow();
    captions_[0]->setFocus();
}

QString ProfileEditor::shown(const QByteArray& bytes)
{
    QString s = QString::fromLatin1(bytes);
    s.replace(QChar(char16_t(0x82)), QChar(NulGlyph));
    return s;
}

std::optional<QByteArray> ProfileEditor::bytesOf(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(NulGlyph))
            out.append(profile::NulStandIn);
        else if (c.unicode() <= 0xFF)
            out.append(char(c.unicode()));
        else
            return std::nullopt;
    }
    return out;
}

// Stops at the first field that cannot be converted, going through all captions, then commands,
// then waits. problem must not be null, and is written only on failure. A wait is not checked to
// be a number here.
std::optional<profile::Profile> ProfileEditor::fields(QString* problem) const
{
    profile::Profile p;
    const std::pair<const std::array<QLineEdit*, profile::Steps>*, const char*> tables[] = {
        {&captions_, "Caption"}, {&commands_, "Command"}, {&waits_, "Wait (ms)"}};
    // Must keep the column order of tables above, as c indexes both.
    std::array<QByteArray, profile::Steps>* into[] = {&p.caption, &p.command, &p.wait};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < profile::Steps; ++i) {
            const auto bytes = bytesOf(tables[c].first->at(i)->text());
            if (!bytes) {
                *problem = QStringLiteral("The %1 of step %2 holds a character a profile cannot hold")
                               .arg(QLatin1String(tables[c].second))
                               .arg(i + 1);
                return std::nullopt;
            }
            (*into[c])[i] = *bytes;
        }
    }
    return p;
}

void ProfileEditor::setFields(const profile::Profile& p)
{
    for (int i = 0; i < profile::Steps; ++i) {
        captions_[i]->setText(shown(p.caption[i]));
        commands_[i]->setText(shown(p.command[i]));
        waits_[i]->setText(shown(p.wait[i]));
    }
}

bool ProfileEditor::load_profile(const QString& profilename)
{
    QString problem;
    const std::optional<profile::Profile> p = profile::load(profilename, &problem);
    if (!p) {
        svc.prompter.message(problem);
        return false;
    }
    setFields(*p);
    return true;
}

bool ProfileEditor::save_profile(const QString& profilename)
{
    // The fields are converted before the file object exists, so an unusable character is reported
    // without touching the disk.
    QString problem;
    const std::optional<profile::Profile> p = fields(&problem);
    if (!p) {
        svc.prompter.message(problem);
        return false;
    }
    // A full disk, or a path that is not a file, leaves what is there as it was.
    disk::SafeFile file(profilename);
    if (file.open() && file.write(profile::write(*p)) && file.commit())
        return true;
    svc.prompter.message(file.message());
    return false;
}

void ProfileEditor::chosen(const QString& path)
{
    // Stored before the signal, so that a directly connected slot already reads the new path.
    svc.state.testprofilefile = path;
    Q_EMIT profileChosen();
}

void ProfileEditor::Command1_Click()
{
    const std::optional<QString> path =
        svc.prompter.fileDialog(profile::fileDialog(false, QStringLiteral("Load Profile")));
    // A cancelled dialog or a failed load returns here, and the test keeps its current profile.
    if (!path || !load_profile(*path))
        return;
    chosen(*path);
}

void ProfileEditor::Command2_Click()
{
    const std::optional<QString> path =
        svc.prompter.fileDialog(profile::fileDialog(true, QStringLiteral("Save Profile")));
    if (!path || !save_profile(*path))
        return;
    chosen(*path);
}

bool ProfileEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
        for (QLineEdit* e : commands_) {
            if (watched == e) {
                // The glyph goes at the end of the text wherever the cursor stands. Returning true
                // keeps the key from the field; F9 elsewhere takes the normal path.
                e->setText(e->text() + QChar(NulGlyph));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv
