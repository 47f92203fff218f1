// The desktop side of the dialog seam: what the real implementation makes of
// the opener the desktop provides.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "ui/uDialogs.h"

namespace {

// An xdg-open of the test's own on the PATH: it notes what it was asked to
// open and ends with the given exit code, as the real one ends 3 when it
// finds no program for the file.
class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    void Opener(int exitCode)
    {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"\nexit " +
                     QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray Asked() const
    {
        QFile f(bin.filePath(QStringLiteral("asked")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir bin;
    QByteArray savedPath;
};

TEST_F(DesktopOpener, AnOpenerThatFindsNoProgramIsReportedAsAFailure)
{
    const struct {
        int exitCode;
        bool failed;
    } cases[] = {{0, false}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        Opener(c.exitCode);
        QFile::remove(bin.filePath(QStringLiteral("asked")));
        const QUrl guide = QUrl::fromLocalFile(bin.filePath(QStringLiteral("the guide.html")));
        int failures = 0;
        TDialogs real;
        real.OpenDocument(guide, [&failures] { ++failures; });
        // The opener is not waited for; the seam hears of its end later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Asked().isEmpty(); }, 10000)) << "the opener was run";
        if (c.failed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, 10000));
        } else {
            QTest::qWait(200); // room for a wrong report to arrive
        }
        EXPECT_EQ(failures, c.failed ? 1 : 0);
        EXPECT_EQ(QUrl(QString::fromUtf8(Asked())), guide);
    }
}

} // namespace

namespace {

// Qt takes a name beginning with a colon for a resource and hands it back
// as typed; the seam makes it the file of that name in the dialog's folder.
TEST(FileDialogs, ANameBeginningWithAColon_IsAFileOfTheDialogsFolder)
{
    QTemporaryDir dir;
    const struct {
        QFileDialog::AcceptMode mode;
        const char* typed;
    } cases[] = {
        {QFileDialog::AcceptSave, ":x.png"},
        {QFileDialog::AcceptOpen, ":x.png"},
        {QFileDialog::AcceptSave, ":a b \u00e4.sets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QFileDialog dialog(nullptr, QStringLiteral("Choose"), dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(c.mode);
        dialog.setFileMode(QFileDialog::AnyFile);
        QTimer::singleShot(0, &dialog, [&dialog, &c] {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(c.typed));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        TDialogs real;
        EXPECT_EQ(real.RunFileDialog(dialog).toStdString(), dir.path().toStdString() + "/" + c.typed);
    }
}

} // namespace
