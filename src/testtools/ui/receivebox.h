#pragma once

#include <QPlainTextEdit>

namespace orv {

struct Services;

/// The most a terminal display reads from the port in one receive tick; more
/// waiting is read at the next tick, after the window has repainted.
constexpr qsizetype ReceiveSlice = qsizetype(64) * 1024;

/// A terminal's text box (the Terminal Mode screen's typing box Text7 and its
/// "Reader" box Text1, the W Hardware Test screen's Text29): read-only text that assistive
/// technology reads, bytes appended at the true end as they arrive, CR as a
/// line break, other control bytes in caret notation and 127 to 255 as their
/// OEM glyphs. It keeps the most recent HistoryLimit characters, so a long
/// session or a burst of a megabyte neither grows without bound nor makes each
/// append slower than the last, and of a line the most recent LineLimit: a
/// reader that streams without CR would otherwise make one line that is laid
/// out again, longer each time, at every append.
class ReceiveBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int HistoryLimit = 1 << 20;
    static constexpr int LineLimit = 4096;

    ReceiveBox(const QString& objectName, const QString& accessibleName, QWidget* parent = nullptr);

    /// Appends received bytes at the end and scrolls to them.
    void appendReceived(const QByteArray& bytes);
    /// Appends text as it stands (e.g. typed text of the terminal).
    void appendText(const QString& text);

    /// One receive tick (Timer3) into this box: what waits on the port, up to
    /// ReceiveSlice, with another tick soon while more waits. Nothing while the
    /// port is closed or the full-screen terminal is the active window.
    void receiveTick(Services& services);
};

}  // namespace orv
