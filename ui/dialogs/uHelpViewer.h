#pragma once
#include <QDialog>

class QTextBrowser;
class QUrl;

// The user guide in a window of the program's own, for a desktop that
// cannot open it in a browser: the same HTML file, its pictures, and its
// links between sections followed inside the window. A link to a web page
// goes to the desktop's browser through the dialog seam.
class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    TfrmHelp(QWidget* parent, const QString& guidePath);

private:
    void FollowLink(const QUrl& link);

    QTextBrowser* txtGuide = nullptr;
};
