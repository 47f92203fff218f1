/*
 * Replaces the program's dialogs for a test: constructing it installs itself through SetDialogs
 * and destruction removes it, hence no copies. Stop boxes and messages are recorded, each stop
 * with the application title current then. File dialogs take the queued FileAnswers in order, and
 * an empty string once none remain.
 */
#pragma once
#include <QStringList>

#include "app/uDialogs.h"

// Answers the program's boxes and dialogs for a test, and remembers them.
class TFakeDialogs : public TDialogs {
public:
    TFakeDialogs() { SetDialogs(this); }
    ~TFakeDialogs() override { SetDialogs(nullptr); }
    TFakeDialogs(const TFakeDialogs&) = delete;
    TFakeDialogs& operator=(const TFakeDialogs&) = delete;

    void StopBox(QWidget*, const QString& message) override { Stops << message; StopTitles << ApplicationTitle(); }
    void MessageBox(QWidget*, const QString& message) override { Messages << message; }
    // The dialog itself is never shown; each call uses up one queued answer.
    QString RunFileDialog(QFileDialog&) override { return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst(); }

    QStringList Stops;
    QStringList StopTitles;
    QStringList Messages;
    QStringList FileAnswers;
};
