#include "platform/registry_store.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using quellory::platform::RegistryStore;
using quellory::platform::RegistryValue;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

constexpr const char* kExport =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\113]\r\n"
    "\"ExePath\"=\"/opt/q/dvd \\\"ripper\\\"\\\\bin\"\r\n"
    "\"Version\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  ff\r\n"
    "\"Expand\"=hex(2):41,00,00,00\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "; a comment\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quellory\\999]\r\n"
    "\"ExePath\"=\"/elsewhere\"\r\n";

TEST(RegistryStore, ReadsKeysAndTypedValuesOfAnExport) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge(kExport));
    const RegistryValue* path = store.Value("SoftWare\\Quellory\\113", "exepath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->type, RegistryValue::Type::String);
    EXPECT_EQ(path->text, "/opt/q/dvd \"ripper\"\\bin");

    const RegistryValue* version = store.Value("software\\quellory\\113", "Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->type, RegistryValue::Type::Dword);
    EXPECT_EQ(version->dword, 42u);

    const RegistryValue* blob = store.Value("SOFTWARE\\QUELLORY\\113", "Blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->type, RegistryValue::Type::Binary);
    EXPECT_THAT(blob->bytes, ElementsAre(1, 2, 0xff));
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "Expand")->type, RegistryValue::Type::Other);
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "")->text, "default");

    // Other roots are not part of HKEY_LOCAL_MACHINE.
    EXPECT_THAT(*store.SubKeyNames("SoftWare\\Quellory"), ElementsAre("113"));
    EXPECT_FALSE(store.KeyExists("Software\\Quellory\\999"));
}

TEST(RegistryStore, ParentKeysExistAndSubkeysKeepTheirSpelling) {
    RegistryStore store;
    ASSERT_TRUE(store.Merge("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\0113]\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QUELLORY\\Tools]\n"));
    EXPECT_TRUE(store.KeyExists("software"));
    EXPECT_THAT(*store.SubKeyNames("SoftWare\\Quellory"), UnorderedElementsAre("0113", "Tools"));
    EXPECT_FALSE(store.SubKeyNames("SoftWare\\Missing").has_value());
}

TEST(RegistryStore, MalformedTextIsRefusedWholeAndChangesNothing) {
    const char* malformed[] = {
        "",
        "not a registry export\n[HKEY_LOCAL_MACHINE\\A]\n",
        "Windows Registry Editor Version 5.00\n\"ExePath\"=\"value before any key\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"unterminated\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"bad \\q escape\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:123456789\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:1,zz\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"x\" \"no equals\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n[HKEY_LOCAL_MACHINE\\B]\ngarbage\n",
        "\xFF\xFE\x00\xD8",
    };
    for (const char* text : malformed) {
        RegistryStore store;
        EXPECT_FALSE(store.Merge(text)) << text;
        EXPECT_FALSE(store.KeyExists("A")) << text;
    }
}

TEST(RegistryStore, FolderMergesFilesInNameOrderAndSkipsBadOnes) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir.filePath(name).toStdString(), std::ios::binary) << bytes;
    };
    write("10-first.reg",
          "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\113]\n"
          "\"ExePath\"=\"/first\"\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\114]\n\"ExePath\"=\"/gone\"\n");
    write("20-second.reg",
          "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\113]\n"
          "\"ExePath\"=\"/second\"\n[-HKEY_LOCAL_MACHINE\\Software\\Quellory\\114]\n");
    write("30-broken.reg", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\115]\n"
                           "\"ExePath\"=oops\n");
    write("40-other.txt", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\116]\n");
    // UTF-16LE with BOM, as the registry editor exports.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\\Quellory\\117]\r\n"
                              "\"ExePath\"=\"/wide\"\r\n")) {
        wide += c;
        wide += '\0';
    }
    write("50-wide.reg", wide);

    const RegistryStore store = RegistryStore::LoadFolder(dir.path().toStdString());
    EXPECT_THAT(*store.SubKeyNames("SOFTWARE\\Quellory"), UnorderedElementsAre("113", "117"));
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\113", "ExePath")->text, "/second");
    EXPECT_EQ(store.Value("SOFTWARE\\Quellory\\117", "ExePath")->text, "/wide");
}

TEST(RegistryStore, MissingFolderIsAnEmptyRegistry) {
    const RegistryStore store = RegistryStore::LoadFolder("/nonexistent/registry.d");
    EXPECT_FALSE(store.KeyExists("Software"));
}

}  // namespace
