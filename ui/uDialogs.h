#pragma once
#include <QColor>
#include <QString>
#include <functional>

class QDialog;
class QFileDialog;
class QUrl;
class QWidget;

// The answers to "Save changes to ...?".
enum class TSaveAnswer { Save, DontSave, Cancel };

// Every modal box and dialog the program shows goes through here, so a test
// can answer them without a person at the screen.
class TDialogs {
public:
    virtual ~TDialogs() = default;
    // The stop box: a stop icon, one OK button, titled with the application title.
    virtual void StopBox(QWidget* parent, const QString& message);
    // A plain message box with one OK button, titled with the application title.
    virtual void MessageBox(QWidget* parent, const QString& message);
    // The question before unsaved work would go, titled with the
    // application title: "&Save" (the default), "Do&n't Save" and "&Cancel"
    // (also Escape and the close box).
    virtual TSaveAnswer AskToSave(QWidget* parent, const QString& question);
    // A question with two buttons, titled with the application title; true
    // for the first. Escape and the close box answer with the second; the
    // default button is the first when firstIsDefault.
    virtual bool Confirm(QWidget* parent, const QString& question, const QString& first, const QString& second,
                         bool firstIsDefault);
    // Runs a file dialog; the chosen file, or an empty text when cancelled.
    virtual QString RunFileDialog(QFileDialog& dialog);
    // Runs a modal dialog; its result code.
    virtual int Exec(QDialog& dialog);
    // Opens a document or web page with the desktop's default action (a
    // browser for a web page or the guide). When the desktop cannot (no
    // program to open it with, or the one it starts reports a failure),
    // failed runs, then or later from the event loop; an empty one: the
    // failure goes unreported.
    virtual void OpenDocument(const QUrl& url, std::function<void()> failed);
    // The system colour dialog; an invalid colour when cancelled.
    virtual QColor PickColor(QWidget* parent, const QColor& initial);
    // A modal one-line text prompt; *ok tells whether it was confirmed.
    virtual QString AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial,
                            bool* ok);
};

TDialogs& Dialogs();
// Installs another implementation (a test's); nullptr restores the real one.
void SetDialogs(TDialogs* dialogs);

// The title shown on the task bar and on error boxes.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
