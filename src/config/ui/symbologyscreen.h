#pragma once

#include "widgets/screen.h"

#include <QList>

class QCheckBox;
class QRadioButton;

namespace orv {

/// Barcode/Mag Setup (symbology): which barcode symbologies a reader decodes,
/// which magnetic-stripe tracks it reads and how it treats them. Each Set
/// sends one command per control of its group, in order, and stops at the
/// first one not acknowledged.
class SymbologyScreen : public Screen {
    Q_OBJECT
public:
    SymbologyScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    void Command81_Click();  ///< Set of Barcode
    void Command82_Click();  ///< Set of the tracks
    void Command85_Click();  ///< Set of the track options

private:
    QList<QCheckBox*> symbologies_;   ///< Check3 .. Check9, in sending order
    QList<QCheckBox*> trackOptions_;  ///< Check14, Check15, Check10, Check11, Check12, in sending order
    // The tracks read (Option38, Option39, Option40)
    QRadioButton* track2_ = nullptr;
    QRadioButton* track1_ = nullptr;
    QRadioButton* bothTracks_ = nullptr;
};

}  // namespace orv
