#include <QApplication>
#include <gtest/gtest.h>

// The views at twice the pixel density, as QT_SCALE_FACTOR=2 gives on a
// high-density screen: every logical pixel is two by two device pixels.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
