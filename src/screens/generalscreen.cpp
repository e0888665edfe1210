/*
 * Holds the program's help page as one HTML constant and shows it in a rich-text box on its own
 * screen. The constant is put together at compile time from two raw string literals with the
 * version macro between them. generalInfoHtml turns it into a QString, and the constructor hands
 * that to the box once; nothing here loads it again later. The page describes screens, keys, file
 * columns and folders in plain words, so a change to any of those in the program has to be carried
 * into this text by hand.
 */
#include "screens/generalscreen.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace orv {

namespace {
// Title and section headings are coloured; the body uses the box's own font.
const char* const helpDocument = R"HTML(
<html><body style="margin: 4px;">
<h2 style="color:#1a3d8f;">ORV &mdash; Reader Utility for the W, QN/QNR, PX and GX Series</h2>
<p>Version )HTML" ORV_VERSION R"HTML(</p>
<p>ORV sets up, tests and exchanges data with serial card and barcode readers. One reader is
connected directly over RS-232, or up to 127 readers share an RS-422 multidrop line, each at
its own address (0 to 126). Choose a screen from the menu on the left with the mouse, or walk the menu
with the <b>Up</b> and <b>Down</b> keys and open the highlighted entry with <b>Enter</b>.</p>

<h3 style="color:#8f1a1a;">Communications</h3>
<p>Before any command is sent, set the port, baud rate, data bits and parity on the
<i>Communication</i> screen to match the reader. The readers leave the factory at
<b>9600 baud, 8 data bits, no parity</b> (one stop bit). A reader on a network line also needs
<b>Network Mode On</b> and its <b>Reader Address</b> (0 to 126; 127 reaches every reader at once).
A direct RS-232 connection uses Network Mode Off.</p>
<p>The ports 1 to 5 are COM1 to COM5 on Windows. On Linux they are
<tt>/dev/ttyS0</tt> to <tt>/dev/ttyS4</tt> unless the command line names another device, for example
<tt>orv --port 1=/dev/ttyUSB0</tt> for a USB adapter. <tt>orv --simulate</tt> starts the program with
a simulated reader on port 1, for practice and demonstrations without hardware.</p>

<h3 style="color:#8f1a1a;">W Setup</h3>
<p>The buttons of the setup screens send commands; they do not read the settings back, so
nothing confirms that the reader took them. A reader on a network line obeys only the commands
sent to its own address. Address 127 programs every reader on the line at once. After you give
a reader a new address, enter that address on the Communication screen, or the reader will no
longer answer.</p>

<h3 style="color:#8f1a1a;">QN/QNR Setup</h3>
<p>Here you set the record size, the LED and relay times, the logging options, the reader's date
and time, and its operating mode. Set the <b>Record Length</b> before downloading an access list:
the reader stores every record at that fixed length, so the list must be sent with the same
length the reader was given.</p>

<h3 style="color:#8f1a1a;">QN/QNR Access List Support</h3>
<p>A QN or QNR reader admits the employees of its access list and can restrict each of them to a
time schedule. Both lists are kept on the PC as text files and edited with the
<b>Edit/Modify</b> buttons of the <i>QN/QNR Utilities</i> screen. The same screen downloads an
access list or a schedule file to the reader, uploads the reader's access list and log to a
file, and clears the list or the log in the reader. The files are kept in the folder
<tt>c:\orv\access</tt> (on Linux <tt>~/orv/access</tt>).</p>

<h3 style="color:#8f1a1a;">QN/QNR File Formats</h3>
<p>Both files are plain text with one record per line and fixed columns, counted from 1.</p>
<p><b>Access list</b>: one employee per line, 72 characters.</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Columns</th><th>Field</th><th>Content</th></tr>
<tr><td>1&ndash;40</td><td>Employee ID</td><td>card or barcode data, padded with blanks</td></tr>
<tr><td>41&ndash;70</td><td>Employee Name</td><td>kept in the file only, never sent to a reader</td></tr>
<tr><td>71&ndash;72</td><td>Schedule</td><td>schedule number, two digits (00 to 99)</td></tr>
</table>
<p><b>Schedules</b>: 99 lines of 62 characters, line <i>n</i> holding schedule <i>n</i>.</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Columns</th><th>Field</th><th>Content</th></tr>
<tr><td>1&ndash;2</td><td>Schedule number</td><td>01 to 99</td></tr>
<tr><td>4&ndash;5</td><td>Associated schedule</td><td>00 for none, otherwise a higher number</td></tr>
<tr><td>7&ndash;62</td><td>Week</td><td>seven days of 8 characters, Monday first: start time
and end time as <tt>hhmm</tt> on a 24-hour clock</td></tr>
</table>
<p>Columns 3 and 6 hold a blank.</p>

<h3 style="color:#8f1a1a;">Terminal Mode</h3>
<p>Every key typed in the upper box goes to the reader at once, one byte per key; what the
reader sends appears in the lower box, control characters in caret notation (<tt>^A</tt> for
byte 1, <tt>^@</tt> for NUL). <b>F9</b> sends a NUL byte and <b>F10</b> the reader's address byte;
holding <b>Alt</b> and typing a decimal code on the numeric keypad sends any byte. Characters 127
and above show with the PC's OEM glyphs, as in the ASCII Chart. <b>Full Screen</b> opens a larger
terminal, which can also print what it shows.</p>

<h3 style="color:#8f1a1a;">W Hardware Test</h3>
<p>The hardware test sends a sequence of up to ten commands, each followed by a pause, and shows
whatever the reader answers. The sequence is a profile, edited with <b>Profiles</b>; the default
profile is <tt>c:\orv\wtest.txt</tt> (on Linux <tt>~/orv/wtest.txt</tt>). <b>F1</b> starts and
<b>F2</b> stops the test; a <b>Continuous Test Delay</b> above 0 repeats it with that many
milliseconds between passes.</p>

<h3 style="color:#8f1a1a;">Diagnostics</h3>
<p>The Diagnostics screen exercises the reader's display, LEDs, relay and speaker, switches its
mode and protocol, resets it, and reads its identification string, which tells the reader's
model and firmware.</p>

<h3 style="color:#8f1a1a;">Protocol Test</h3>
<p>The protocol test checks readers on an RS-422 line: it polls a range of addresses again and
again and prints one line per answer, coloured by the reader's status. <b>Show all Polls</b> also
prints the polls that timed out or got an unexpected answer. <b>F1</b> starts and <b>F2</b> stops
polling; the screen cannot be left while it polls.</p>

<h3 style="color:#8f1a1a;">Line Monitor</h3>
<p>Press <b>F12</b> on any screen to open the line monitor, in the terminals too (there Ctrl+M
sends a CR like every other Ctrl+letter). It shows every byte the program sends (TX, black) and
receives (RX, blue), one row per burst, with its time, the milliseconds since the row before, the
bytes in hex and as text with the frame characters named (<tt>&lt;85&gt; STX V ETX</tt>,
<tt>ACK</tt>). After each download, upload and clear it adds a summary row. It stays open
while you change screens; <b>Pause</b>, <b>Clear</b>, the direction filter, <b>Find</b>,
<b>Copy</b> and <b>Save...</b> (text, or JSON lines for a <tt>.jsonl</tt> file) work on its rows.
<tt>orv --trace FILE</tt> writes every byte from start-up to FILE.</p>
</body></html>
)HTML";
}  // namespace

// A free function, so the help text can be had without building the screen. The version gets in by
// literal concatenation, so ORV_VERSION has to be a quoted string: with "1.2" the page reads
// "Version 1.2", while a bare number would not compile there. Each call builds a new string from
// the constant.
QString generalInfoHtml()
{
    // The bytes are read as UTF-8. The text spells its dashes as named entities, so they do not
    // depend on the encoding of the source file. Angle brackets meant to be seen, as around the 85
    // in the Line Monitor section, must stay escaped, or the parser takes them for markup. The
    // sequence that closes the raw literal, a parenthesis, HTML and a quote, must not occur inside
    // the text, because the literal would end there.
    return QString::fromUtf8(helpDocument);
}

// The box is created as a child of the screen, so Qt deletes it together with the screen and the
// plain pointer needs no destructor.
GeneralScreen::GeneralScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      helpText_(new QTextBrowser(this))
{
    growWithWindow();
    helpText_->setObjectName(QStringLiteral("RichTextBox1"));
    // The box has no caption beside it, so this name is what assistive software can announce for
    // it.
    helpText_->setAccessibleName(QStringLiteral("General Info"));
    // By default a QTextBrowser loads the target of a clicked link in place of the current page.
    // With this off, a click leaves the help text where it is and only emits anchorClicked. The
    // document has no links at present, so the setting matters once one is added.
    helpText_->setOpenLinks(false);
    // Qt's rich text understands a subset of HTML and CSS, so a tag or style added to the constant
    // has to come from that subset to show any effect.
    helpText_->setHtml(generalInfoHtml());
    // The stretch of 1 lets the box take the spare height of the layout; text longer than the box
    // scrolls inside it.
    body()->addWidget(helpText_, 1);
}

}  // namespace orv
