#pragma once

// A program on a simulated line with the QN/QNR Utilities screen shown, and a
// temporary folder for access list files.

#include "rig.h"
#include "tempfiles.h"
#include "transfer/ui/qnrutilscreen.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace orv::test {

inline const QByteArray ACK(1, 0x06);
inline const QByteArray STX(1, 0x02);
inline const QByteArray ETX(1, 0x03);
inline const QByteArray CR(1, 0x0D);

/// A frame as the program writes it in Network Mode On.
inline QByteArray onFrame(int address, const QByteArray& text)
{
    return QByteArray(1, char(0x80 + address)) + STX + text + ETX;
}

struct AccessFixture : TempFiles {
    explicit AccessFixture(sim::Line::Config config, int address = 0)
        : rig(std::move(config), address, QStringLiteral("qnrutil"))
    {
        screen = qobject_cast<QnrUtilScreen*>(rig.window->screen(QStringLiteral("qnrutil")));
        for (int a : rig.line.addresses())
            rig.line.reader(a).recordSize = 10;
        if (!setRecordLength(QStringLiteral("10")))
            QTest::qFail("the QN/QNR Setup screen has no Record Length field", __FILE__, __LINE__);
        rig.clearWritten();
    }

    ScreenRig rig;
    QnrUtilScreen* screen = nullptr;

    /// The QN/QNR Setup screen's "Record Length" field.
    QLineEdit* recordLengthField() const
    {
        return rig.window->screen(QStringLiteral("qnparam"))->findChild<QLineEdit*>(QStringLiteral("Text2"));
    }
    [[nodiscard]] bool setRecordLength(const QString& text)
    {
        QLineEdit* field = recordLengthField();
        if (field)
            field->setText(text);
        return field;
    }

    QPushButton* button(const char* name) const { return screen->button(QString::fromLatin1(name)); }
    /// Clicks a button of the screen; false when it is missing.
    [[nodiscard]] bool click(const char* name)
    {
        QPushButton* b = button(name);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        return b;
    }
    QLabel* label28() const { return screen->progressLabel(); }
};

}  // namespace orv::test
