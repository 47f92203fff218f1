/*
 * Default implementation of the dialog seam: message boxes, confirmation, file, colour and text
 * dialogs, each run modally through Qt, plus opening documents on the desktop. Dialogs() returns
 * the instance in use, and SetDialogs can swap in another TDialogs, so every caller going through
 * Dialogs() gets the substitute. Every message box takes its title from ApplicationTitle, which
 * can be changed.
 */
#include "ui/uDialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace {
TDialogs realDialogs;
// Points at the built-in instance until SetDialogs installs another.
TDialogs* current = &realDialogs;
QString applicationTitle = QStringLiteral("Tessarel");
} // namespace

void TDialogs::StopBox(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok, parent);
    box.exec();
}

void TDialogs::MessageBox(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), message, QMessageBox::Ok, parent);
    box.exec();
}

TSaveAnswer TDialogs::AskToSave(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), question, QMessageBox::NoButton, parent);
    // The answer is found by comparing clickedButton with these pointers, so the texts can change
    // freely; the roles decide where the buttons sit.
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("Do&n't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape and closing the box count as Cancel, and so does any result that matches neither of
    // the first two buttons.
    if (box.clickedButton() == save)
        return TSaveAnswer::Save;
    if (box.clickedButton() == dontSave)
        return TSaveAnswer::DontSave;
    return TSaveAnswer::Cancel;
}

bool TDialogs::Confirm(QWidget* parent, const QString& question, const QString& first, const QString& second,
                       bool firstIsDefault)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), question, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(second, QMessageBox::RejectRole);
    // With firstIsDefault false the second button is the default, so Enter declines; MayReplace
    // relies on this so that Enter does not replace a file.
    box.setDefaultButton(firstIsDefault ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    // Anything but the first button, Escape included, gives false.
    return box.clickedButton() == yes;
}

QString TDialogs::RunFileDialog(QFileDialog& dialog)
{
    // Empty when the dialog is cancelled or hands back no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // The dialog hands a typed name that begins with a colon back as typed,
    // taking it for a resource; it is a file of the dialog's folder.
    if (chosen.startsWith(QLatin1Char(':')))
        return dialog.directory().absolutePath() + QLatin1Char('/') + chosen;
    return chosen;
}

int TDialogs::Exec(QDialog& dialog)
{
    return dialog.exec();
}

void TDialogs::OpenDocument(const QUrl& url, std::function<void()> failed)
{
    // The desktop's own opener, where there is one, says by its exit code
    // whether it found a program for the file (xdg-open: 0 when it did);
    // the toolkit would start it and report success either way. It is not
    // waited for: some start the browser and stay until it is closed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open, the bool from QDesktopServices is the only failure signal.
        if (!QDesktopServices::openUrl(url) && failed)
            failed();
        return;
    }
    // Parented to the application so it outlives the caller; it deletes itself once it has
    // finished or failed to start.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    // The fully encoded form keeps spaces and non-ASCII characters inside one argument.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // All three streams go to the null device, so the opener prints nothing here and waits for no
    // input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so only that error reports and
        // cleans up here; after other errors, finished follows and handles it.
        if (error != QProcess::FailedToStart)
            return;
        if (failed)
            failed();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         // A crash or a non-zero exit code counts as failure.
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                         process->deleteLater();
                     });
    process->start();
}

QColor TDialogs::PickColor(QWidget* parent, const QColor& initial)
{
    // Qt returns an invalid QColor when the dialog is cancelled.
    return QColorDialog::getColor(initial, parent);
}

QString TDialogs::AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial,
                          bool* ok)
{
    // Qt sets *ok to false when the user cancels.
    return QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, initial, ok);
}

TDialogs& Dialogs()
{
    return *current;
}

void SetDialogs(TDialogs* dialogs)
{
    // A null pointer restores the built-in dialogs.
    current = dialogs ? dialogs : &realDialogs;
}

QString ApplicationTitle()
{
    return applicationTitle;
}

void SetApplicationTitle(const QString& title)
{
    applicationTitle = title;
}
