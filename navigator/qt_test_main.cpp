// Test entry point for code that needs the Qt application object: the
// platform comes from QT_QPA_PLATFORM (offscreen under CTest).
#include "framework/fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    quellory::framework::RegisterDesignFonts();
    return RUN_ALL_TESTS();
}
