#pragma once

#include "testtools/profile.h"
#include "widgets/services.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace orv {

/// The profile editor window `profile` ("Test Profile"): a caption, a
/// command and a wait for each of the ten steps, Load and Save. F9 in a
/// command field appends the character that stands for a NUL (code 130, shown
/// as "‚"). Opens with every field empty; shown modally (the call returns at
/// once). A profile loaded or saved becomes the hardware test's profile.
class ProfileEditor : public QDialog {
    Q_OBJECT
public:
    ProfileEditor(Services& services, QWidget* parent);

    /// A new showing: every field empty, shown modally.
    void showEditor();

    /// Reads the file into the fields; a file that cannot be read, or is
    /// short, is reported and leaves the fields as they were.
    bool load_profile(const QString& profilename);
    /// Writes the fields to the file through a temporary file; a failure is
    /// reported, naming the file, and leaves the old file whole.
    bool save_profile(const QString& profilename);
    void Command1_Click();
    void Command2_Click();

    /// The fields as a profile's bytes; nothing, with the step and column
    /// named in *problem, when a field holds a character a file cannot hold.
    std::optional<profile::Profile> fields(QString* problem) const;
    void setFields(const profile::Profile& p);

    QLineEdit* captionField(int row) const { return captions_.at(row); }
    QLineEdit* commandField(int row) const { return commands_.at(row); }
    QLineEdit* waitField(int row) const { return waits_.at(row); }

    /// How a profile's bytes show in a field, and back: Latin-1, except code
    /// 130 (a C1 control there), which shows as "‚" (U+201A).
    static QString shown(const QByteArray& bytes);
    static std::optional<QByteArray> bytesOf(const QString& text);
    static constexpr char16_t NulGlyph = u'\u201A';

Q_SIGNALS:
    /// testprofilefile names a newly loaded or saved profile.
    void profileChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chosen(const QString& path);

    Services& svc;
    std::array<QLineEdit*, profile::Steps> captions_{};  // Text1(0) to Text1(9)
    std::array<QLineEdit*, profile::Steps> commands_{};  // Text2(0) to Text2(9)
    std::array<QLineEdit*, profile::Steps> waits_{};     // Text3(0) to Text3(9)
};

}  // namespace orv
