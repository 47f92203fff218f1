#pragma once
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/uTileSetEditor.h"
#include "platform/uProgramFiles.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/widgets/TTilesetImage.h"

// A fresh main window on a clean settings store, its boxes answered by the
// test, and a temporary folder for files. Tests drive the window through its
// controls, found by their object names, and look at its document.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        QFile::remove(SiblingFile(QStringLiteral(".setPre")));
        // The title a file of an earlier test gave the application.
        SetApplicationTitle(QStringLiteral("Tessarel"));
        window = MakeWindow();
    }

    std::unique_ptr<TfrmTileSetEditor> MakeWindow(const QStringList& arguments = {})
    {
        auto w = std::make_unique<TfrmTileSetEditor>(arguments);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    QString TempPath(const QString& name) const { return dir.filePath(name); }

    TTilesetDocument& Doc() const { return window->Document(); }

    template <typename T>
    T* Control(const char* name) const
    {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << "no control " << name;
        return control;
    }

    void ClickTileset(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Control<TTilesetImage>("Image1"), button, Qt::NoModifier, QPoint(x, y));
        QTest::mouseRelease(Control<TTilesetImage>("Image1"), button, Qt::NoModifier, QPoint(x, y));
    }

    // A 24-bit picture whose pixel (x, y) has red x, green y and blue 100.
    static TBitmap Gradient(int w, int h)
    {
        TBitmap b(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.SetPixelRGB(x, y, Color32(x, y, 100) & 0x00FFFFFFu);
        return b;
    }

    void UsePicture(const TBitmap& picture) { Doc().SetTilesetImage(picture); }

    QTemporaryDir dir;
    TFakeDialogs dialogs;
    std::unique_ptr<TfrmTileSetEditor> window;
};
