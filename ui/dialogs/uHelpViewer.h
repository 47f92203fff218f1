#pragma once
#include <QWidget>

class QTextBrowser;
class QUrl;

// The user guide in a window of the program's own, for a desktop that
// cannot open it in a browser: the same HTML file, its pictures, and its
// links between sections followed inside the window. A link to a web page
// goes to the desktop's browser through the dialog seam. It is a window
// beside the editor, not a dialog: the editor goes on taking input while it
// is open, and it does not keep the program running once the editor has
// closed.
class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    // Without a parent the window is one of the desktop's own, which stays
    // neither above the editor nor with it.
    explicit TfrmHelp(const QString& guidePath, QWidget* parent = nullptr);

    // The guide file the window shows.
    const QString& GuidePath() const { return guidePath_; }

private:
    void FollowLink(const QUrl& link);

    QString guidePath_;
    QTextBrowser* txtGuide = nullptr;
};
