#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "ui/uDialogs.h"

// Answers the program's boxes and dialogs for a test, and remembers them.
class TFakeDialogs : public TDialogs {
public:
    TFakeDialogs() { SetDialogs(this); }
    ~TFakeDialogs() override { SetDialogs(nullptr); }
    TFakeDialogs(const TFakeDialogs&) = delete;
    TFakeDialogs& operator=(const TFakeDialogs&) = delete;

    void StopBox(QWidget*, const QString& message) override
    {
        Stops << message;
        StopTitles << ApplicationTitle();
    }
    void MessageBox(QWidget*, const QString& message) override { Messages << message; }
    TSaveAnswer AskToSave(QWidget*, const QString& question) override
    {
        SaveQuestions << question;
        SaveQuestionTitles << ApplicationTitle();
        return SaveAnswers.isEmpty() ? TSaveAnswer::DontSave : SaveAnswers.takeFirst();
    }
    bool Confirm(QWidget*, const QString& question, const QString& first, const QString& second,
                 bool firstIsDefault) override
    {
        Confirms << question + QStringLiteral(" [") + first + (firstIsDefault ? QStringLiteral("*") : QString()) +
                        QStringLiteral("|") + second + QStringLiteral("]");
        return ConfirmAnswers.isEmpty() ? true : ConfirmAnswers.takeFirst();
    }
    QString RunFileDialog(QFileDialog& dialog) override
    {
        FileDialogTitles << dialog.windowTitle();
        FileDialogStarts << TFileDialogStart{dialog.selectedFiles().value(0), dialog.selectedNameFilter()};
        return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    }
    int Exec(QDialog& dialog) override
    {
        ++Execs;
        return OnExec ? OnExec(dialog) : int(QDialog::Rejected);
    }
    void OpenDocument(const QUrl& url, std::function<void()> failed) override
    {
        Opened << url;
        if (DesktopFails && failed)
            failed();
    }
    QColor PickColor(QWidget*, const QColor& initial) override
    {
        ColorInitials << initial;
        return ColorAnswer;
    }
    QString AskText(QWidget*, const QString& caption, const QString& prompt, const QString&, bool* ok) override
    {
        TextPrompts << caption + QStringLiteral(": ") + prompt;
        *ok = !TextAnswers.isEmpty();
        return TextAnswers.isEmpty() ? QString() : TextAnswers.takeFirst();
    }

    // The questions about unsaved work and their answers in turn; none
    // left: Don't Save, as a program without the question would do.
    QStringList SaveQuestions;
    QStringList SaveQuestionTitles;
    QList<TSaveAnswer> SaveAnswers;
    // "question [first*|second]" of each two-button question (* marks the
    // default), and the answers in turn; none left: the first button.
    QStringList Confirms;
    QList<bool> ConfirmAnswers;
    QStringList Stops;
    QStringList StopTitles;
    QStringList Messages;
    QStringList FileAnswers;
    QStringList FileDialogTitles;
    // What each file dialog offered when it was run: the file (its folder
    // with the name typed in, or the folder alone) and the filter selected.
    struct TFileDialogStart {
        QString File;
        QString Filter;
    };
    QList<TFileDialogStart> FileDialogStarts;
    QList<QUrl> Opened;
    // The desktop has no program to open a document with: each is reported
    // failed at once.
    bool DesktopFails = false;
    int Execs = 0;
    // The colour the colour dialog gives; invalid: cancelled.
    QColor ColorAnswer;
    // The colour each colour dialog was opened on.
    QList<QColor> ColorInitials;
    // The answers of text prompts in turn; none left: cancelled.
    QStringList TextAnswers;
    // "Caption: prompt" of every text prompt shown.
    QStringList TextPrompts;
    // Fills in a modal dialog and gives its result; none: Cancel.
    std::function<int(QDialog&)> OnExec;
};
