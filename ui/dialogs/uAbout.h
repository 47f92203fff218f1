#pragma once
#include <QDialog>

class QLabel;

// The About box: the program's picture, name and version.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // "%d.%d.%d.%d" of the build's version.
    static QString VersionText();

private:
    QLabel* lblVersion = nullptr;
};
