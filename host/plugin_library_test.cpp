#include "plugin_library.h"

#include <gtest/gtest.h>

using quellory::host::FieldText;
using quellory::host::FourCCText;
using quellory::host::PluginError;
using quellory::host::PluginLibrary;

TEST(PluginLibrary, MissingLibraryNamesThePathAndTheLoaderMessage) {
    try {
        PluginLibrary::Open("/nonexistent/dir/none.so");
        FAIL() << "no error";
    } catch (const PluginError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent/dir/none.so"), std::string::npos) << what;
        EXPECT_NE(what.find("No such file"), std::string::npos) << what;
    }
}

TEST(PluginLibrary, MissingExportNamesTheSymbol) {
    try {
        PluginLibrary::Open(NOT_A_PLUGIN_PATH);
        FAIL() << "no error";
    } catch (const PluginError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("GetFileFormats"), std::string::npos) << what;
        EXPECT_NE(what.find(NOT_A_PLUGIN_PATH), std::string::npos) << what;
    }
}

TEST(PluginLibrary, TableOrListWithoutAnEndRecordInBoundsRefusesThePlugin) {
    for (auto [path, what] : {std::pair{ENDLESS_TABLE_PLUGIN_PATH, "the table of GetEncoders"},
                              std::pair{ENDLESS_LIST_PLUGIN_PATH, "a video encoder list"}}) {
        try {
            PluginLibrary::Open(path);
            ADD_FAILURE() << path << ": no error";
        } catch (const PluginError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(what), std::string::npos) << message;
            EXPECT_NE(message.find("4096"), std::string::npos) << message;
        }
    }
}

TEST(PluginLibrary, TextHelpers) {
    EXPECT_EQ(FourCCText(FourCC("AC3 ")), "AC3 ");
    EXPECT_EQ(FourCCText(FourCC(0x00010041u)), "A???");
    const char16_t full[3] = {u'a', u'b', u'c'};  // no terminator inside the array
    EXPECT_EQ(FieldText(full, 3), "abc");
    EXPECT_EQ(FieldText(TextField<8>(u"Zar Avi")), "Zar Avi");
}
