#include "testtools/ui/receivebox.h"

#include "link/receivetimer.h"
#include "text/oemglyphs.h"
#include "widgets/fonts.h"
#include "widgets/services.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orv {

ReceiveBox::ReceiveBox(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setReadOnly(true);
    // Read-only, but the caret moves with the keyboard and text can be selected
    // and copied, as in any transcript.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFont(fixedFont(QStringLiteral("Courier New"), 9.75));
}

void ReceiveBox::receiveTick(Services& services)
{
    const State& st = services.state;
    if (!st.comopen || st.screenactive)
        return;
    // A tick drains what has arrived, in one append; a flood is read in
    // slices with the event loop running between them.
    appendReceived(drainPort(services.link.port(), ReceiveSlice));
    if (services.link.port().bytesWaiting() > 0 && services.timer3)
        services.timer3->kick();
}

void ReceiveBox::appendReceived(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        appendText(receivedLines(bytes));
}

void ReceiveBox::appendText(const QString& text)
{
    if (text.isEmpty())
        return;
    // One change of the document: its layout follows once, for what is left.
    QTextCursor end(document());
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // Past either limit, drop the oldest quarter at once, so that trimming
    // costs a constant share of what is appended.
    const QTextBlock last = document()->lastBlock();
    const int lineChars = last.length() - 1;  // without its end
    if (lineChars > LineLimit) {
        QTextCursor head(last);
        head.setPosition(last.position() + lineChars - LineLimit * 3 / 4, QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
    const int count = document()->characterCount();
    if (count > HistoryLimit) {
        QTextCursor head(document());
        head.setPosition(count - HistoryLimit * 3 / 4, QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
    end.endEditBlock();
    // The newest text is in view.
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

}  // namespace orv
