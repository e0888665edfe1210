#include "testtools/ui/prottestscreen.h"

#include "testtools/ui/pollstatsmodel.h"
#include "text/numbers.h"
#include "widgets/kit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orv {

ProtTestScreen::ProtTestScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    auto* top = new QHBoxLayout;
    auto* range = new QFormLayout;
    kit::field(this, range, "Text8", QStringLiteral("Addresses to Poll"), 5, true);
    kit::field(this, range, "Text9", QStringLiteral("thru"), 5, true);
    auto* timing = new QFormLayout;
    kit::field(this, timing, "Text24", QStringLiteral("Poll Delay (ms)"), 5, true);
    kit::field(this, timing, "Text25", QStringLiteral("Poll Timeout (ms)"), 5, true);
    top->addLayout(range);
    top->addSpacing(16);
    top->addLayout(timing);
    top->addStretch(1);
    body()->addLayout(top);

    auto* checks = new QHBoxLayout;
    check13_ = kit::check(this, "Check13", QStringLiteral("Show all Polls"));
    // The setting follows the box and outlives the screen's visits.
    connect(check13_, &QCheckBox::toggled, this, [this](bool on) { svc.state.show_all_polls = on; });
    checks->addWidget(check13_);
    checks->addStretch(1);
    QCheckBox* showFigures = kit::check(this, "CheckFigures", QStringLiteral("Figures per Address"));
    showFigures->setChecked(true);
    checks->addWidget(showFigures);
    body()->addLayout(checks);

    // The figures go below the display: beside it, their columns would not
    // all fit in the window's width.
    auto* area = new QVBoxLayout;
    protdisp_ = new QPlainTextEdit(this);
    protdisp_->setObjectName(QStringLiteral("protdisp"));
    protdisp_->setAccessibleName(QStringLiteral("Poll display"));
    protdisp_->setReadOnly(true);
    protdisp_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    protdisp_->setUndoRedoEnabled(false);
    protdisp_->setLineWrapMode(QPlainTextEdit::NoWrap);
    protdisp_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = protdisp_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    protdisp_->setPalette(pal);
    protdisp_->setMinimumHeight(200);
    markPointerArea(protdisp_);
    markPointerArea(protdisp_->viewport());
    area->addWidget(protdisp_, 2);

    stats_ = new PollStatsModel(this);
    figures_ = new QTableView(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setAccessibleName(QStringLiteral("Figures per Address"));
    figures_->setModel(stats_);
    figures_->setSelectionBehavior(QAbstractItemView::SelectRows);
    figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* rowsHeader = figures_->verticalHeader();
    rowsHeader->hide();
    // One line of text a row, so that several addresses show at once.
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setDefaultSectionSize(figures_->fontMetrics().height() + 6);
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    figures_->setMinimumHeight(figures_->horizontalHeader()->sizeHint().height() + 3 * rowsHeader->defaultSectionSize()
                               + 2 * figures_->frameWidth());
    area->addWidget(figures_, 1);
    connect(showFigures, &QCheckBox::toggled, figures_, &QWidget::setVisible);
    body()->addLayout(area, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* start = kit::button(this, "Command86", QStringLiteral("F1 Start"));
    QPushButton* stop = kit::button(this, "Command87", QStringLiteral("F2 Stop"));
    QPushButton* reset = kit::button(this, "Command92", QStringLiteral("Reset All Readers"));
    QPushButton* copy = kit::button(this, "CommandCopy", QStringLiteral("Copy"),
                                    QStringLiteral("Copies the figures per address as CSV"));
    status_ = kit::valueLabel(this, "PollStatus", QStringLiteral("Poll status"));
    buttons->addWidget(start);
    buttons->addWidget(stop);
    buttons->addSpacing(8);
    buttons->addWidget(status_);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(reset);
    body()->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, [this] { Command86_Click(); });
    connect(stop, &QPushButton::clicked, this, [this] { Command87_Click(); });
    connect(reset, &QPushButton::clicked, this, [this] { Command92_Click(); });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(QString::fromLatin1(stats_->stats().csv())); });
}

void ProtTestScreen::beforeShow()
{
    const std::pair<const char*, const char*> boxes[] = {
        {"Text8", "0"}, {"Text9", "0"}, {"Text24", "100"}, {"Text25", "100"}};
    for (const auto& [name, value] : boxes) {
        if (auto* box = findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(QLatin1String(value));
    }
    check13_->setChecked(svc.state.show_all_polls);
}

void ProtTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command86"));
    else if (key == Qt::Key_F2)
        clickButton(QStringLiteral("Command87"));
}

void ProtTestScreen::clearDisplay()
{
    protdisp_->clear();
    svc.state.prot_lines = 0;
}

void ProtTestScreen::checkline()
{
    if (svc.state.prot_lines > 29)
        clearDisplay();
}

void ProtTestScreen::print(const QString& text, PollCycle::Colour colour)
{
    switch (colour) {
    case PollCycle::Colour::Black:
        drawColour_ = QColor(0, 0, 0);
        break;
    case PollCycle::Colour::Red:
        drawColour_ = QColor(255, 0, 0);
        break;
    case PollCycle::Colour::Green:
        drawColour_ = QColor(0, 255, 0);
        break;
    case PollCycle::Colour::Last:
        break;
    }
    checkline();
    QTextCharFormat format;
    format.setForeground(drawColour_);
    QTextCursor end(protdisp_->document());
    end.movePosition(QTextCursor::End);
    // Each line is a block of its own; the first goes into the empty block.
    if (!protdisp_->document()->isEmpty())
        end.insertBlock();
    end.insertText(text, format);
    ++svc.state.prot_lines;
    // The newest line stays in sight where the display holds fewer than 30.
    protdisp_->verticalScrollBar()->setValue(protdisp_->verticalScrollBar()->maximum());
}

void ProtTestScreen::Command86_Click()
{
    State& st = svc.state;
    // One cycle at a time, and none while another exchange holds the line.
    if (st.polling || st.lineBusy())
        return;
    if (!svc.link.checkcom())
        return;
    clearDisplay();
    st.poll_stop = false;

    auto box = [this](const char* name) {
        const auto* f = findChild<QLineEdit*>(QLatin1String(name));
        return f ? parseNumber(f->text(), 32767) : std::nullopt;
    };
    const auto first = box("Text8");
    const auto last = box("Text9");
    const auto delay = box("Text24");
    const auto timeout = box("Text25");
    Prompter& prompter = svc.prompter;
    if (!first || !last || *first > *last) {
        prompter.message(InvalidAddresses);
        return;
    }
    if (*last > 126) {
        prompter.message(AddressTooBig);
        return;
    }
    if (!delay) {
        prompter.message(BadDelay);
        return;
    }
    if (!timeout) {
        prompter.message(BadTimeout);
        return;
    }

    stats_->clear();
    const QPointer<ProtTestScreen> self(this);
    PollCycle::Hooks hooks;
    hooks.stopRequested = [&st] { return st.poll_stop; };
    hooks.showAllPolls = [&st] { return st.show_all_polls; };
    hooks.line = [self](const QString& text, PollCycle::Colour colour) {
        if (self)
            self->print(text, colour);
    };
    hooks.polled = [self](const PollCycle::Poll& poll) {
        if (self)
            self->stats_->add(poll);
    };
    int passes = 0;
    hooks.passStarted = [self, &passes](int pass) {
        passes = pass;
        if (self)
            self->status_->setText(QStringLiteral("Polling\u2026 pass %1").arg(pass));
    };
    status_->setText(QStringLiteral("Polling\u2026"));
    PollCycle cycle(st, svc.link, std::move(hooks));
    cycle.run({int(*first), int(*last), int(*delay), int(*timeout)});
    if (self)
        status_->setText(passes ? QStringLiteral("Stopped after pass %1").arg(passes) : QString());
}

void ProtTestScreen::Command87_Click()
{
    svc.state.poll_stop = true;
}

void ProtTestScreen::Command92_Click()
{
    const State& st = svc.state;
    // Between the polls of our own cycle it may go out; never into another
    // exchange's wait.
    if (st.lineBusy() && !st.polling)
        return;
    if (!svc.link.checkcom())
        return;
    svc.link.write(PollCycle::resetAllFrames());
}

}  // namespace orv
