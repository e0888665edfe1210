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
    // The poll display and the figures take the room the window gives.
    growWithWindow();
    buildBoxes();
    buildDisplay();
    buildButtons();
}

void ProtTestScreen::buildBoxes()
{
    // Two forms side by side, the range and the timing: object name, label, field.
    struct Box {
        const char* object;
        const char* label;
        QLineEdit* ProtTestScreen::*field;
    };
    const Box forms[2][2] = {{{"Text8", "Addresses to Poll", &ProtTestScreen::firstAddress_},
                              {"Text9", "thru", &ProtTestScreen::lastAddress_}},
                             {{"Text24", "Poll Delay (ms)", &ProtTestScreen::pollDelay_},
                              {"Text25", "Poll Timeout (ms)", &ProtTestScreen::pollTimeout_}}};
    auto* top = new QHBoxLayout;
    for (const auto& boxes : forms) {
        auto* form = new QFormLayout;
        for (const Box& b : boxes)
            this->*b.field = kit::field(this, form, b.object, QLatin1String(b.label), 5, true);
        if (top->count() > 0)
            top->addSpacing(16);
        top->addLayout(form);
    }
    top->addStretch(1);
    body()->addLayout(top);

    auto* checks = new QHBoxLayout;
    showAllPolls_ = kit::check(this, "Check13", QStringLiteral("Show all Polls"));
    // The setting follows the box and outlives the screen's visits.
    connect(showAllPolls_, &QCheckBox::toggled, this, [this](bool on) { svc.state.show_all_polls = on; });
    checks->addWidget(showAllPolls_);
    // The two display choices side by side, whatever the window's width.
    checks->addSpacing(16);
    showFigures_ = kit::check(this, "CheckFigures", QStringLiteral("Figures per Address"));
    showFigures_->setChecked(true);
    checks->addWidget(showFigures_);
    checks->addStretch(1);
    body()->addLayout(checks);
}

void ProtTestScreen::buildDisplay()
{
    // The figures go below the display: beside it, their columns would not
    // all fit in the window's width.
    auto* area = new QVBoxLayout;
    pollDisplay_ = new QPlainTextEdit(this);
    pollDisplay_->setObjectName(QStringLiteral("protdisp"));
    pollDisplay_->setAccessibleName(QStringLiteral("Poll display"));
    pollDisplay_->setReadOnly(true);
    pollDisplay_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pollDisplay_->setUndoRedoEnabled(false);
    pollDisplay_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pollDisplay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = pollDisplay_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pollDisplay_->setPalette(pal);
    pollDisplay_->setMinimumHeight(200);
    markPointerArea(pollDisplay_);
    markPointerArea(pollDisplay_->viewport());
    area->addWidget(pollDisplay_, 2);

    figuresModel_ = new PollStatsModel(this);
    figures_ = new QTableView(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setAccessibleName(QStringLiteral("Figures per Address"));
    figures_->setModel(figuresModel_);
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
    connect(showFigures_, &QCheckBox::toggled, figures_, &QWidget::setVisible);
    body()->addLayout(area, 1);
}

void ProtTestScreen::buildButtons()
{
    // In the order the keyboard reaches them; nullptr is where the status
    // and the gap before Copy and Reset go.
    struct Button {
        const char* object;
        const char* caption;
        void (ProtTestScreen::*handler)();
    };
    const Button buttons[] = {{"Command86", "F1 Start", &ProtTestScreen::Command86_Click},
                              {"Command87", "F2 Stop", &ProtTestScreen::Command87_Click},
                              {nullptr, nullptr, nullptr},
                              {"Command92", "Reset All Readers", &ProtTestScreen::Command92_Click}};
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        if (!b.object) {
            pollStatus_ = kit::valueLabel(this, "PollStatus", QStringLiteral("Poll status"));
            // Wide enough for any pass from the start, so that a longer count
            // never pushes the buttons after it.
            pollStatus_->setMinimumWidth(pollStatus_->fontMetrics().horizontalAdvance(runningText(99999)));
            row->addSpacing(8);
            row->addWidget(pollStatus_);
            row->addStretch(1);
            continue;
        }
        QPushButton* w = kit::button(this, b.object, QLatin1String(b.caption));
        onClick(w, [this, h = b.handler] { (this->*h)(); });
        row->addWidget(w);
    }
    // Copy stands before Reset on the row, after it for the keyboard.
    QPushButton* copy = kit::button(this, "CommandCopy", QStringLiteral("Copy"),
                                    QStringLiteral("Copies the figures per address as CSV"));
    onClick(copy, [this] { QApplication::clipboard()->setText(QString::fromLatin1(figuresModel_->stats().csv())); });
    row->insertWidget(row->count() - 1, copy);
    body()->addLayout(row);
}

void ProtTestScreen::beforeShow()
{
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {firstAddress_, "0"}, {lastAddress_, "0"}, {pollDelay_, "100"}, {pollTimeout_, "100"}};
    for (const auto& [box, value] : boxes)
        box->setText(QLatin1String(value));
    showAllPolls_->setChecked(svc.state.show_all_polls);
}

void ProtTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command86"));
    else if (key == Qt::Key_F2 || (key == Qt::Key_Escape && svc.state.polling))
        clickButton(QStringLiteral("Command87"));
}

void ProtTestScreen::clearDisplay()
{
    pollDisplay_->clear();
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
    QTextCursor end(pollDisplay_->document());
    end.movePosition(QTextCursor::End);
    // Each line is a block of its own; the first goes into the empty block.
    if (!pollDisplay_->document()->isEmpty())
        end.insertBlock();
    end.insertText(text, format);
    ++svc.state.prot_lines;
    // The newest line stays in sight where the display holds fewer than 30.
    pollDisplay_->verticalScrollBar()->setValue(pollDisplay_->verticalScrollBar()->maximum());
}

PollCycle::Hooks ProtTestScreen::displayHooks()
{
    State& st = svc.state;
    const QPointer<ProtTestScreen> self(this);
    PollCycle::Hooks hooks;
    hooks.stopRequested = [&st] { return st.poll_stop; };
    hooks.showAllPolls = [&st] { return st.show_all_polls; };
    hooks.portChecked = [self, &st] {
        if (self)
            self->clearDisplay();
        st.poll_stop = false;
    };
    hooks.started = [self] {
        if (self)
            self->figuresModel_->clear();
    };
    hooks.line = [self](const QString& text, PollCycle::Colour colour) {
        if (self)
            self->print(text, colour);
    };
    hooks.polled = [self](const PollCycle::Poll& poll) {
        if (self)
            self->figuresModel_->add(poll);
    };
    hooks.passStarted = [self](int pass) {
        if (self)
            self->pollStatus_->setText(runningText(pass));
    };
    return hooks;
}

void ProtTestScreen::Command86_Click()
{
    auto box = [](const QLineEdit* f) -> std::optional<int> {
        if (const auto n = parseNumber(f->text(), 32767))
            return int(*n);
        return std::nullopt;
    };
    const PollCycle::Settings settings{box(firstAddress_), box(lastAddress_), box(pollDelay_), box(pollTimeout_)};
    const QPointer<ProtTestScreen> self(this);
    const PollCycle::Result r = PollCycle(svc.state, svc.link, displayHooks()).run(settings);
    // However the cycle ended, nothing runs now; a refused Start (also one
    // while the cycle runs) leaves the status as it is.
    if (self && !r.refused())
        pollStatus_->clear();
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
