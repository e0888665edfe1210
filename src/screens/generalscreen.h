#pragma once

#include "widgets/screen.h"

class QTextBrowser;

namespace orv {

/// The help document of the program, as formatted text (HTML).
QString generalInfoHtml();

/// The General Info screen: the help document in a read-only rich-text box.
class GeneralScreen : public Screen {
    Q_OBJECT
public:
    GeneralScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    QTextBrowser* document() const { return helpText_; }

private:
    QTextBrowser* helpText_;  // RichTextBox1
};

}  // namespace orv
